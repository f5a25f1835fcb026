/*
 * Builds the menu bars and context menus in code and finds the text of a command in them. Small
 * helpers make single items, one function per window assembles its menus, and two function-local
 * static maps keep the results by menu id: a list of popups for a menu bar, one popup for a
 * context menu. Texts are translated while a map is filled, on its first use, so translators must
 * be installed before then and a later language change does not reach the stored texts. A popup
 * with a nonzero menu id has no children of its own; its items stand in the context-menu map. The
 * public functions at the end only read these maps.
 */
#include "Resources/MenuTemplates.h"

#include <QObject>

#include <initializer_list>
#include <map>
#include <utility>

namespace tv {

namespace {

using Items = std::vector<CMenuTemplateItem>;

// The text may hold "&" mnemonic marks and, after a tab, a key hint. Both stay in the stored item;
// FindMenuCommandText strips them from what it returns.
CMenuTemplateItem Command(const char* lpszText, UINT nID)
{
    return {CMenuTemplateItem::kCommand, nID, QObject::tr(lpszText), {}};
}

CMenuTemplateItem Separator()
{
    // UINT(0) makes the action hold a UINT, so std::get_if<UINT> yields a valid pointer to 0,
    // which the readers below take as "no menu id".
    return {CMenuTemplateItem::kSeparator, UINT(0), QString(), {}};
}

// Makes a popup with its items inline. The id 0 tells FindCommandText and GetMainMenuTemplate that
// there is no other template to consult.
CMenuTemplateItem Popup(const char* lpszText, Items children)
{
    return {CMenuTemplateItem::kPopup, UINT(0), QObject::tr(lpszText), std::move(children)};
}

// A popup whose title and items are those of a context-menu template.
CMenuTemplateItem ContextPopup(const char* lpszText, UINT nContextMenuId)
{
    // The children stay empty and only the id is stored, so the items live in one place,
    // ContextMenuTable. The id must be a key there, or FindCommandText finds nothing under this
    // popup.
    return {CMenuTemplateItem::kPopup, nContextMenuId, QObject::tr(lpszText), {}};
}

// Concatenates the parts in the order given, keeping duplicates and separators as they are. A part
// that needs a separator before the next one must end with it, as the callers' parts placed before
// ViewItems do.
Items Join(std::initializer_list<Items> parts)
{
    Items items;
    for (const Items& part : parts)
        items.insert(items.end(), part.begin(), part.end());
    return items;
}

// Translated once; the product title is never translated.
const QString& AboutText()
{
    // Only "&About " goes through the translation, and its trailing space is part of the lookup
    // key. Untranslated, the result is "&About Tonvia 64 ...".
    static const QString text = QObject::tr("&About ") + QStringLiteral("Tonvia 64") + QStringLiteral(" ...");
    return text;
}

// Shared by the File menus of all seven menu bars, so a change here shows in each of them.
CMenuTemplateItem NewPopup()
{
    return Popup("&New", {Command("New E&NF...", 57600), Command("New &MIDI", 32923)});
}

// Used by the main frame, score and image windows; the MIDI and karaoke File menus go without it.
CMenuTemplateItem ScanPopup()
{
    return Popup("&Scan Music", {Command("&Acquire...", 32867), Command("&Select Scanner...", 32868)});
}

// Shared by WindowMenu and the score window, which builds its own Window menu.
CMenuTemplateItem TilePopup()
{
    return Popup("&Tile", {Command("&Horizontally", 57651), Command("&Vertically", 57652), Command("&Smart", 57649)});
}

// The four views that close the View menu of the score, karaoke and MIDI windows. The image window
// does not include them.
Items ViewItems()
{
    return {Command("&Overview", 33133), Command("&Karaoke View", 33134), Command("&Piano Roll", 33131),
            Command("&Event List", 33132)};
}

// Not in id order: Quarter stands between Half and Eighth.
Items SnapValueItems()
{
    // The ids fill 22401 to 22410 without a gap, but a position cannot be turned into an id by
    // adding to 22401: Quarter stands at index 3, which would give 22404, the id of Eighth, while
    // its own is 22406.
    return {Command("Nothing", 22401),   Command("Whole", 22402),          Command("Half", 22403),
            Command("Quarter", 22406),   Command("Eighth", 22404),         Command("Eighth Triplet", 22405),
            Command("Sixteenth", 22407), Command("Sixteenth Triplet", 22408), Command("32nd", 22409),
            Command("32nd Triplet", 22410)};
}

// The wording of the factory reset item is a parameter because the main frame says "Reset" where
// the other windows say "Revert". Both wordings carry the id 64526, so they run the same command.
CMenuTemplateItem HelpMenu(const char* lpszFactoryReset)
{
    // Built by hand instead of with Command, since AboutText is already a finished QString and
    // Command would translate a raw literal.
    CMenuTemplateItem about{CMenuTemplateItem::kCommand, UINT(57664), AboutText(), {}};
    return Popup("&Help", {Popup("Tonvia Online Help",
                                 {Command("Table of Contents", 648007), Command("Search by keyword", 648008),
                                  Command("Index", 648009), Command("Keyboard shortcuts", 648010),
                                  Command("Getting started", 648011)}),
                           Command("Check for &Updates...", 336), Separator(), Command(lpszFactoryReset, 64526),
                           std::move(about)});
}

// The wording for every window except the main frame, which passes its own.
CMenuTemplateItem HelpMenu()
{
    return HelpMenu("Revert to Factory Settings...");
}

// The Window menu of the image, karaoke and MIDI windows. The score window has a longer one of its
// own, and the main frame has none.
CMenuTemplateItem WindowMenu()
{
    return Popup("&Window", {Command("Task Window...", 32899), Separator(), Command("&Cascade", 57650), TilePopup(),
                             Command("Tabbed View", 64309)});
}

// The Playback menu of the main frame and the image window: setup items only, without play, stop
// or rewind.
CMenuTemplateItem ShortPlaybackMenu()
{
    return Popup("Playback",
                 {Command("Playback &Setup...", 22433), Command("MIDI Panic", 22444), Separator(),
                  Command("Jukebox...", 22445)});
}

// The File menu common to the three MIDI editors, the menu bars 20483, 20752 and 20753.
CMenuTemplateItem MidiFileMenu()
{
    return Popup("&File", {NewPopup(), Command("&Open...", 57601), Command("&Close", 57602), Command("&Save", 57603),
                           Command("Save &As...", 57604), Command("Task Window...", 32899), Separator(),
                           Command("Recent ZUZ Files", 57616), Separator(), Command("Quit Tonvia 64", 57665)});
}

// Builds the Edit menu of the three MIDI editors. bProgramChange adds the one item by which they
// differ: the menu bars 20483 and 20753 have it, 20752 does not.
CMenuTemplateItem MidiEditMenu(bool bProgramChange)
{
    Items items = {Command("&Undo", 57643),
                   Command("&Redo", 57644),
                   Separator(),
                   Command("S&elect...", 22458),
                   Command("Select A&ll", 57642),
                   Command("Cu&t", 57635),
                   Command("&Copy", 57634),
                   Command("&Paste", 57637),
                   Command("Paste &Special...", 22457),
                   Command("&Delete", 57632),
                   Command("Delete &Track", 22460),
                   Separator(),
                   Command("&Velocity/Duration...", 22465),
                   Popup("Durations", {Command("Tick Number", 22416), Command("Measure:Beat:Tick", 22417)}),
                   Popup("Velocities", {Command("Value 0-127", 22414), Command("Percent", 22415)}),
                   Separator()};
    // The optional item comes right after the separator that ends the list above, and the drum
    // track item always follows. So with or without it no two separators meet, and the order of
    // these push_back calls is the order on screen.
    if (bProgramChange)
        items.push_back(Command("Pro&gram Change...", 22464));
    items.push_back(Command("Create &Automatic Drum Track Pattern", 22466));
    items.push_back(Separator());
    items.push_back(Command("Convert MIDI to &ZUZ...", 32890));
    return Popup("&Edit", std::move(items));
}

// The title is a parameter because the MIDI editor marks a mnemonic in it ("&Playback") and the
// karaoke window does not. The items are the same for both.
CMenuTemplateItem MidiEditorPlaybackMenu(const char* lpszTitle)
{
    return Popup(lpszTitle, {Command("Set Play &Range...", 32881), Separator(), Command("&Play\tSpace", 32869),
                             Command("&Stop", 32870), Command("&Rewind\t,", 32871), Separator(),
                             Command("&Playback console...", 32872), Command("Floating &Mini-Console...", 32935),
                             Command("Playback &Setup...", 22433), Command("MIDI Panic", 22444), Separator(),
                             Command("Jukebox...", 22445)});
}

// The shortest menu bar, with no View or Window menu. Its Edit menu holds nothing but the program
// preferences.
Items MainFrameMenus()
{
    return {Popup("&File", {NewPopup(), Command("&Open...", 57601), Command("Task Window...", 32899), Separator(),
                            ScanPopup(), Command("&Recognize...", 32863), Separator(),
                            Command("Recent ZUZ Files", 57616), Separator(), Command("Quit Tonvia 64", 57665)}),
            Popup("&Edit", {Command("Program Preferences...", 35023)}), ShortPlaybackMenu(),
            HelpMenu("Reset to Factory Settings...")};
}

// Builds the menu bar that FindMenuCommandText searches first, so where windows word a command
// differently, the text given here wins. The id 32869, for example, is "Play-Pause" here and
// "&Play" in the MIDI editors.
Items ScoreWindowMenus()
{
    CMenuTemplateItem file = Popup(
        "&File", {NewPopup(), Command("&Open...", 57601), Command("&Close", 57602), Command("&Save", 57603),
                  Command("Save &As...", 57604), Command("Save as MusicXML...", 32925),
                  Command("Save as PDF...", 34106), Command("Save as MP3...", 64719), Command("Task Window...", 32899),
                  Separator(), ScanPopup(), Command("&Recognize...", 32863), Separator(),
                  Command("&Page Setup...", 32818), Command("&Print...", 57607), Command("Print Preview", 34109),
                  Separator(), Command("Recent ZUZ Files", 57616), Separator(), Command("Quit Tonvia 64", 57665)});
    // The "\t" in a text parts the label from its key hint. The hint is only text here: nothing in
    // this function binds the key, so hint and real shortcut have to be kept in step by hand.
    CMenuTemplateItem edit = Popup(
        "&Edit",
        {Command("&Undo", 57643),
         Command("&Redo", 57644),
         Separator(),
         Command("Cu&t", 57635),
         Command("&Copy", 57634),
         Command("&Paste", 57637),
         Command("Paste &Replace", 57639),
         Command("&Delete", 57632),
         Command("Select &All", 57642),
         Separator(),
         Command("&System Manager...", 32819),
         Command("Score Properties...", 32821),
         Command("Score Structure...", 32820),
         Command("&Format Score...", 32947),
         Command("Staff Spacing...", 35025),
         Command("Text Styles...", 33212),
         Command("Part &Linking...", 32939),
         Separator(),
         Command("&Instrument Templates...", 32816),
         Command("&Bracketing...", 32945),
         Command("Add empty pages...", 906),
         Command("&Unify Signatures...\tU", 32853),
         Separator(),
         Command("Restore Defa&ult Voices", 32892),
         Command("Score &Header...", 32888),
         Command("Default &Tempo...", 32889),
         Command("Automatic Drum Track...", 33174),
         Command("&Guitar Chord Library...", 149),
         Separator(),
         Command("&Transpose...", 32851),
         Popup("Edit &Mode", {Command("&Zoom", 375), Command("S&elect\tO", 32855), Command("&Insert\tC", 32834),
                              Command("Delete by &Group\tX", 32836), Command("&Properties\tEsc", 33186),
                              Command("&Hand\tShift+H", 33207), Command("Nudge mode\tShift", 32957), Separator(),
                              Command("Auto-Spacing", 63505), Command("Auto-Beaming", 63506)}),
         Popup("&Special",
               {Command("Apply Auto-Spacing\tShift+A", 63545), Command("Apply Auto-Beaming", 63546), Separator(),
                Command("&Beam Notes\tB", 32776), Command("Change Half-beam Direction\tF", 63547),
                Command("&Vertical Alignment\tY", 32901), Command("Split Voices\tH", 32936),
                Command("&Flip Stem\tS", 32837), Command("&Delete Selected Articulations\tG", 32900),
                Command("&Swap Stems\tL", 63502)}),
         Separator(),
         Command("Document Preferences...", 35024),
         Command("Program Preferences...", 35023)});
    // The first part ends with a separator so that the views appended by Join stand in a group of
    // their own. Zoom is only named by its id 63577, so its items are those of the context menu,
    // including 800%, 1600% and the two fit commands.
    CMenuTemplateItem view = Popup(
        "&View",
        Join({{Popup("Show",
                     {Command("Active Staff", 32918), Command("Error Measures", 32960),
                      Popup("Part Names",
                            {Command("1st System Abbreviations", 63585),
                             Command("Part Names and Abbreviations", 63580), Command("Part Names Only", 63581),
                             Command("Part Abbreviations Only", 63582), Command("Part Numbers", 63583),
                             Command("Do Not Show", 63584)}),
                      Command("Measure Numbers", 63591), Command("Margins", 64310),
                      Popup("Chord Symbols", {Command("Show chord name and frets", 63592),
                                              Command("Show chord name only", 63593), Command("None", 63595),
                                              Separator(), Command("Align to selected", 63594)}),
                      Command("&Hidden Symbols", 33159),
                      Popup("Lyric", {Command("Show", 63543), Command("Don't show or print", 63544)})}),
               Separator(), Command("&Associate Image Files...", 32814), Command("Image &Information...", 32815),
               Popup("View Mode", {Command("Horizontal", 904), Command("Vertical", 905), Command("Facing", 903),
                                   Command("Long View", 902)}),
               Separator(), Command("&Next Page", 32808), Command("&Previous Page", 32807),
               Command("&Go To...", 32876), Separator(), ContextPopup("&Zoom", 63577), Separator()},
              ViewItems()}));
    CMenuTemplateItem playback = Popup(
        "&Playback",
        {Command("Set Play &Range...", 32881),
         Separator(),
         Command("Play-Pause\tSpace", 32869),
         Command("Stop", 32870),
         Command("Rewind\t,", 32871),
         Separator(),
         Command("Playback Console...", 32872),
         Command("Floating &Mini-Console...", 32935),
         Separator(),
         Command("Playback &Setup...", 22433),
         Command("Percussion Map...", 22446),
         Command("MIDI Panic", 22444),
         Separator(),
         Command("Jukebox...", 22445),
         Separator(),
         Command("Ra&ndomizer", 32800),
         Command("S&wing", 32794),
         Command("Play as written", 32770),
         Separator(),
         Command("&Velocity", 32988),
         Command("&Reset Velocity", 32991),
         Popup("&Normalize Velocity", {Command("&20%", 33140), Command("&40%", 33141), Command("&60%", 33142),
                                       Command("&80%", 33143)}),
         Command("Ru&bato", 32989),
         Command("R&eset Rubato", 32992)});
    // Scan View Window takes its items from context menu 380; the other popups are inline. Tile
    // and the window commands repeat those of WindowMenu, so a change to one menu usually has to
    // be made in the other too.
    CMenuTemplateItem window = Popup(
        "&Window", {Command("Task Window...", 32899), Separator(), ContextPopup("Scan View Window", 380),
                    Popup("View Panes", {Command("View TIFF and ZUZ", 33218), Command("View ZUZ only", 33219),
                                         Command("View TIFF only", 33220)}),
                    Popup("Split screen", {Command("Horizontal", 852), Command("Vertical", 853)}), Separator(),
                    Command("&Cascade", 57650), TilePopup(), Command("Tabbed View", 64309)});
    // The order of this list is the order of the menu bar from left to right, and also the order
    // in which FindCommandText searches it.
    return {std::move(file), std::move(edit), std::move(view), std::move(playback), std::move(window), HelpMenu()};
}

Items ImageWindowMenus()
{
    CMenuTemplateItem file =
        Popup("&File", {NewPopup(), Command("&Open...", 57601), Command("&Close", 57602), Command("&Save", 57603),
                        Command("Save &As...", 57604), Command("Save as PDF...", 34106),
                        Command("Task Window...", 32899), Separator(), ScanPopup(), Command("&Recognize...", 32863),
                        Separator(), Command("&Print...", 57607), Separator(), Command("Recent ZUZ Files", 57616),
                        Separator(), Command("Quit Tonvia 64", 57665)});
    CMenuTemplateItem edit = Popup(
        "&Edit",
        {Command("&Undo", 57643), Command("&Redo", 57644), Separator(), Command("Cu&t", 57635),
         Command("&Copy", 57634), Command("&Paste", 57637), Command("&Delete", 57632),
         Command("Select &All", 57642), Separator(), Command("&Crop", 32805), Command("&Invert", 32771),
         Popup("&Rotate", {Command("&Left", 142), Command("&Right", 143), Command("&Any...", 141)}),
         Command("Delete Pa&ge", 365), Separator(), Command("&Selection", 371), Command("&Line", 372),
         Command("&Brush", 373), Command("&Deskew", 374), Separator(),
         Popup("Selection &Mode", {Command("&Opaque", 32801), Command("&Transparent", 32797)}),
         Popup("&Pen Color", {Command("&Black", 32798), Command("&White", 32802)}), Separator(),
         Command("Convert To B/W", 34107)});
    // Zoom is written out here instead of naming context menu 63577, because it stops at 400% and
    // has no fit commands. The twelve ids, 40270 to 40281, are the same as in that menu, so a
    // changed step must be edited in both places.
    CMenuTemplateItem view = Popup(
        "&View", {Command("Image &Information...", 32815), Separator(), Command("&Next Page", 32808),
                  Command("&Previous Page", 32807), Separator(),
                  Popup("&Zoom", {Command("8%", 40270), Command("10%", 40271), Command("12%", 40272),
                                  Command("14%", 40273), Command("16%", 40274), Command("20%", 40275),
                                  Command("25%", 40276), Command("33%", 40277), Command("50%", 40278),
                                  Command("100%", 40279), Command("200%", 40280), Command("400%", 40281)})});
    return {std::move(file), std::move(edit), std::move(view), WindowMenu(), ShortPlaybackMenu(), HelpMenu()};
}

// The menu bar 20753. It does not use MidiTrackViewMenu, since its View menu also has "Show &Track
// 0", and its Options menu lacks the track item of the other two MIDI editors.
Items MidiEditorMenus()
{
    return {MidiFileMenu(),
            MidiEditMenu(true),
            Popup("&View", Join({{Command("Show &Track 0", 32940), Command("Sync&hronize", 22400),
                                  Command("Show Actual Playback", 33216), Separator(), Command("ZUZ View", 33224),
                                  Separator()},
                                 ViewItems()})),
            Popup("&Options", {Popup("&Snap to", SnapValueItems()), Command("&File Settings...", 22418),
                               Command("S&huttle on", 32924)}),
            MidiEditorPlaybackMenu("&Playback"),
            WindowMenu(),
            HelpMenu()};
}

// The menu bar 271. Its Options menu is its own, while View, Playback, Window and Help are put
// together from the shared builders.
Items KaraokeWindowMenus()
{
    CMenuTemplateItem file = Popup(
        "&File", {NewPopup(), Command("&Open...", 57601), Command("&Close", 57602), Command("&Save", 57603),
                  Command("Save &As...", 57604), Command("Save as MP3...", 64719), Command("Task Window...", 32899),
                  Separator(), Command("Recent ZUZ Files", 57616), Separator(), Command("Quit Tonvia 64", 57665)});
    CMenuTemplateItem options = Popup(
        "&Options",
        {Popup("&Colors", {Command("&Background...", 57406), Command("&Current lyric...", 57407),
                           Command("&Lyric text...", 57408)}),
         Popup("&Text size", {Command("Lar&gest", 57394), Command("&Larger", 57395), Command("&Medium", 57396),
                              Command("&Smaller", 57397), Command("Sm&allest", 57398)}),
         Popup("&Ball frequency", {Command("Quarter", 57399), Command("Eighth", 57400), Command("Sixteenth", 57401)}),
         Popup("&Scrolling", {Command("&Lyrics...", 57403), Command("&Ball", 57404)}),
         Command("Show &dashes", 57402)});
    return {std::move(file),
            Popup("&View", Join({{Command("Sync&hronize", 22400), Separator()}, ViewItems()})),
            std::move(options),
            MidiEditorPlaybackMenu("Playback"),
            WindowMenu(),
            HelpMenu()};
}

// The View menu shared by the menu bars 20483 and 20752.
CMenuTemplateItem MidiTrackViewMenu()
{
    return Popup("&View", Join({{Command("Sync&hronize", 22400), Command("Show Actual Playback", 33216), Separator(),
                                 Command("ZUZ View", 33224), Separator()},
                                ViewItems()}));
}

// The menu bar 20483. Its Playback menu is written out rather than taken from
// MidiEditorPlaybackMenu because it has the extra Solo item, in a group between separators.
Items MidiTrackEditorMenus()
{
    return {MidiFileMenu(),
            MidiEditMenu(true),
            MidiTrackViewMenu(),
            Popup("&Options", {Popup("&Snap to", SnapValueItems()), Command("&File Settings...", 22418),
                               Command("T&rack...", 22419), Command("S&huttle on", 32924)}),
            Popup("Playback", {Command("Set Play &Range...", 32881), Separator(), Command("&Play\tSpace", 32869),
                               Command("&Stop", 32870), Command("Rewind\t,", 32871), Separator(),
                               Command("&Solo", 22455), Separator(), Command("Play&back console...", 32872),
                               Command("Floating &Mini-Console...", 32935), Command("Playback &Setup...", 22433),
                               Command("MIDI Panic", 22444), Separator(), Command("Jukebox...", 22445)}),
            WindowMenu(),
            HelpMenu()};
}

// The reduced MIDI menu bar, 20752: no program change, no shuttle item and no Playback menu.
// FindMenuCommandText still finds playback texts, because it searches the other menu bars too.
Items MidiPlainEditorMenus()
{
    return {MidiFileMenu(),
            MidiEditMenu(false),
            MidiTrackViewMenu(),
            Popup("&Options", {Popup("Snap to", SnapValueItems()), Command("&File Settings...", 22418),
                               Command("T&rack...", 22419)}),
            WindowMenu(),
            HelpMenu()};
}

// Maps a menu id to the popups of its menu bar. The map is filled once, on the first call, and
// never changed afterwards, so references and iterators into it stay valid while the program runs.
const std::map<int, Items>& MainMenuTable()
{
    static const std::map<int, Items> table = [] {
        AboutText();
        std::map<int, Items> menus;
        // emplace keeps the first entry of a key and silently drops a second one, so each menu id
        // must be used once.
        menus.emplace(128, MainFrameMenus());
        // FindMenuCommandText reads this key with at(), which throws std::out_of_range if the
        // entry is gone.
        menus.emplace(129, ScoreWindowMenus());
        menus.emplace(130, ImageWindowMenus());
        menus.emplace(271, KaraokeWindowMenus());
        menus.emplace(20483, MidiTrackEditorMenus());
        menus.emplace(20752, MidiPlainEditorMenus());
        menus.emplace(20753, MidiEditorMenus());
        return menus;
    }();
    return table;
}

// Maps a menu id to one popup whose children are the items of the context menu. No template here
// names another one through ContextPopup, which keeps the search in FindCommandText finite: a
// template that led back to itself would make it recurse without end.
const std::map<int, CMenuTemplateItem>& ContextMenuTable()
{
    static const std::map<int, CMenuTemplateItem> table = [] {
        std::map<int, CMenuTemplateItem> menus;
        menus.emplace(22502,
                      Popup("001", {Command("Line/Staff Spacing...", 35025), Command("Staff Properties", 35027),
                                    Command("&Bracketing...", 32945), Command("System Manager...", 32819),
                                    Command("Part &Linking...", 32939), Separator(),
                                    Command("Add empty pages...", 906),
                                    Popup("System", {Command("Insert above", 32827), Command("Insert below", 32830),
                                                     Command("Remove", 32833)}),
                                    Popup("Staff / Part", {Command("Insert...", 32917), Command("Remove", 32921)}),
                                    Popup("Score Part", {Command("Insert before", 32828),
                                                         Command("Insert after", 32829), Command("Remove", 32831)}),
                                    Popup("Ossia", {Command("Insert above", 33213), Command("Insert below", 33214),
                                                    Command("Remove", 33215)}),
                                    Separator(), Command("TAB...", 33225), Separator(), Command("Go To...", 32876)}));
        // The palette entries are not in id order.
        menus.emplace(63576, Popup("&Palettes",
                                   {Command("&Notes\tF2", 16384), Command("&Articulations\tF3", 16387),
                                    Command("&Clefs and signatures\tF4", 16386),
                                    Command("&Barlines && Repeats\tF5", 16385), Command("&Tempo\tF6", 16389),
                                    Command("Text and Too&ls\tF7", 16390), Command("&Dynamics\tF8", 16388),
                                    Separator(), Command("Sh&ow All", 32897), Command("&Hide All", 32898),
                                    Command("R&eset", 32877), Command("Rec&ycle", 99)}));
        // Serves both as a context menu and as the Zoom popup in the View menu of the score
        // window, which names it by this id. An edit here changes both.
        menus.emplace(63577, Popup("&Zoom", {Command("8%", 40270), Command("10%", 40271), Command("12%", 40272),
                                             Command("14%", 40273), Command("16%", 40274), Command("20%", 40275),
                                             Command("25%", 40276), Command("33%", 40277), Command("50%", 40278),
                                             Command("100%", 40279), Command("200%", 40280), Command("400%", 40281),
                                             Command("800%", 40282), Command("1600%", 40283),
                                             Command("Fit page width", 40284), Command("Fit page height", 40285)}));
        // The key equals the id of its first command, Voice 1. They do not clash, because menu ids
        // are looked up in the map and command ids are compared only with items of type kCommand.
        menus.emplace(64754, Popup("&Set Voice", {Command("Voice 1", 64754), Command("Voice 2", 64755),
                                                  Command("Voice 3", 64756), Command("Voice 4", 64757)}));
        // There is no width 6.
        menus.emplace(847, Popup("&Line Width", {Command("1", 950), Command("2", 951), Command("3", 952),
                                                 Command("4", 953), Command("5", 954), Command("7", 955),
                                                 Command("10", 956), Command("15", 957), Command("20", 958),
                                                 Command("30", 959), Command("50", 960)}));
        // State n has the id 64313 + n: State 1 is 64314 and State 10 is 64323. Default, 64313,
        // takes the place of state 0.
        menus.emplace(64332, Popup("Reset Palettes",
                                   {Command("Default", 64313), Command("State 1", 64314), Command("State 2", 64315),
                                    Command("State 3", 64316), Command("State 4", 64317), Command("State 5", 64318),
                                    Command("State 6", 64319), Command("State 7", 64320), Command("State 8", 64321),
                                    Command("State 9", 64322), Command("State 10", 64323), Separator(),
                                    Command("&Save current state...", 64311), Command("&Manage states...", 64312)}));
        menus.emplace(64758,
                      Popup("&Symbol Locator",
                            {Command("Add New Images...", 64268), Command("Open...", 64269),
                             Command("Remove...", 64270), Separator(), Command("Sync Now", 64271), Separator(),
                             Popup("Local Database", {Command("Clean Up...\tCtrl+N", 64272),
                                                      Command("Delete...", 64273)}),
                             Command("Help", 64275)}));
        // Also shown in the Window menu of the score window, which names this id.
        menus.emplace(380, Popup("Scan View Window",
                                 {Command("&Show", 288), Separator(), Command("&Image View", 64776),
                                  Command("&Zuz View", 64777), Separator(), Command("Zoom &Normal", 285),
                                  Command("Zoom &50%", 286), Command("Zoom &25%", 287)}));
        return menus;
    }();
    return table;
}

// The command's text in the items, their popups and the context menus
// these name, depth first; empty when none lists it.
QString FindCommandText(const Items& items, UINT nID)
{
    // The first match in menu order wins, and a popup is searched to its full depth before the
    // item after it is looked at.
    for (const CMenuTemplateItem& item : items) {
        const UINT* pId = std::get_if<UINT>(&item.action);
        // The type has to be checked along with the id: a popup's action may hold a menu id, such
        // as 380, which must not be taken for a command id.
        if (item.type == CMenuTemplateItem::kCommand && pId != nullptr && *pId == nID)
            return item.text;
        if (item.type != CMenuTemplateItem::kPopup)
            continue;
        QString strText = FindCommandText(item.children, nID);
        // The named template is consulted only if the inline children gave nothing. For the id
        // 40285, the Zoom popup of the score window has no children, so its menu id 63577 leads to
        // the template and the result is "Fit page height".
        if (strText.isEmpty() && pId != nullptr && *pId != 0) {
            const auto position = ContextMenuTable().find(static_cast<int>(*pId));
            if (position != ContextMenuTable().end())
                strText = FindCommandText(position->second.children, nID);
        }
        // An empty string stands for "not found", so a command listed with an empty text would
        // count as missing and the search would go on.
        if (!strText.isEmpty())
            return strText;
    }
    return QString();
}

} // namespace

// Returns the plain label of a command, without key hint and mnemonic marks, or an empty string if
// no menu bar leads to it. Context menus count only where a menu bar names them, which holds for
// 63577 and 380; so 64754, "Voice 1", gives an empty string.
QString FindMenuCommandText(UINT nID)
{
    constexpr int SCORE_WINDOW_MENUS = 129;
    const std::map<int, Items>& table = MainMenuTable();
    QString strText = FindCommandText(table.at(SCORE_WINDOW_MENUS), nID);
    // Runs only while nothing is found, through the menu bars in ascending id order. It passes 129
    // a second time, which costs a repeated search but cannot change the result.
    for (auto position = table.begin(); strText.isEmpty() && position != table.end(); ++position)
        strText = FindCommandText(position->second, nID);
    // The key hint after the tab, and the mnemonic marks ("&&" is an "&").
    strText = strText.section('\t', 0, 0);
    // The order matters: "&&" is first parked as a null character, which a menu text does not
    // contain, then the single marks are removed, then the parked ones come back as "&". Thus
    // "&Barlines && Repeats" becomes "Barlines & Repeats"; removing the marks first would lose the
    // real ampersand.
    strText.replace("&&", QString(QChar(0))).remove('&').replace(QChar(0), '&');
    return strText;
}

// Creates new CMenu objects on every call, one per popup of the menu bar and in its order, and
// hands them to the caller, who owns them. The stored templates stay untouched. An unknown id
// gives an empty vector.
std::vector<std::unique_ptr<CMenu>> GetMainMenuTemplate(int nMenuId)
{
    const std::map<int, Items>& table = MainMenuTable();
    std::vector<std::unique_ptr<CMenu>> menus;
    const auto position = table.find(nMenuId);
    if (position == table.end())
        return menus;
    for (const CMenuTemplateItem& item : position->second) {
        auto pMenu = std::make_unique<CMenu>();
        const UINT* pId = std::get_if<UINT>(&item.action);
        // A nonzero id means the popup's items belong to another menu, so that one is loaded by
        // its id; with 0 the menu is built from the item's own children.
        if (pId != nullptr && *pId != 0)
            pMenu->LoadMenu(static_cast<int>(*pId));
        else
            CMenu::BuildFromTemplate(pMenu.get(), item);
        menus.push_back(std::move(pMenu));
    }
    return menus;
}

// Looks only among the context menus, so the id of a menu bar such as 129 is not found. On a hit
// the result carries true beside the template; otherwise it is a value-initialized one, and
// callers must check before using the template.
MenuTemplateLookup GetContextMenuTemplate(int nMenuId)
{
    const std::map<int, CMenuTemplateItem>& table = ContextMenuTable();
    const auto position = table.find(nMenuId);
    if (position == table.end())
        return {};
    return {position->second, true};
}

} // namespace tv
