/*
 * Checks the glossary parser and the dialog that looks up musical terms in it. The parser tests
 * feed small byte strings to a list and compare the entries it holds; the glossary test loads the
 * built-in resource and compares it with the term arrays below. The dialog tests drive a live form
 * through its widgets: the text selects a language, the language fills the combo box, and the text
 * in the edit field selects the meaning shown. The chosen language is static state that outlives a
 * dialog, so each dialog test sets it before opening one.
 */
#include "UI/ExpressionDlg.h"

#include "SymbolDialogTestSupport.h"

#include <QByteArray>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tv {
namespace {

using namespace symboltest;

// The built-in glossary's terms, language by language, in file order.
const char* const EXPRESSION_ITALIAN_TERMS[] = {
    "a", "a capella", "a capriccio", "accelerando (accel.)", "ad libitum", "affectuoso", "agitato", "alla",
    "alla breve", "allargando", "amabile", "amoroso", "ancora", "animato", "a piacere", "appassionato", "arioso",
    "arpeggio", "assai", "ben, bene", "brillante", "cadenza", "calando", "cambiare", "cantabile", "chiuso",
    "col, colla", "come", "comodo", "con", "con brio", "con dolore", "con forza", "con fuoco", "con giusto",
    "con passione", "con spirito", "coro", "crescendo", "dal", "decrescendo", "deciso", "delicato", "diminuendo",
    "dolce", "dolente", "doppio movimento", "e, ed", "e poi", "espressivo", "facilimente", "feroce", "fine",
    "furioso", "giocoso", "grandioso", "grazioso", "il, la", "impetuoso", "lacrimoso", "lamentoso", "largamente",
    "legato", "leggioro", "lusingando", "ma", "maestoso", "mancando", "marcato", "martellato", "marziale", "meno",
    "meno mosso", "mesto", "mezzo", "misterioso", "molto", "morendo", "nobilimente", "non", "ossia", "parlando",
    "parlante", "pateticamente", "perdendosi", "pesante", "piacevole", "piangevole", "piu", "pizzicato",
    "placidamente", "pochetto", "poco", "poco a poco", "poi", "pomposo", "quasi", "religioso", "replica", "risoluto",
    "ritmico", "rubato", "scherzando", "secco", "sempre", "semplice", "senza", "serioso", "simile", "sino al",
    "slargando", "slentando", "smorzando", "soave", "solennemente", "sombre", "sonore", "sordino", "sostenuto",
    "sotto voce", "spiccato", "spiritosso", "staccato", "stentando", "strepitoso", "stringendo", "subito", "sul",
    "suono", "tanto", "tempo primo", "tempo rubato", "teneramente", "tenuto", "tessitura", "tosto", "tranquillo",
    "tremolo", "tristement", "troppo", "tutti", "un poco", "vibrato", "vigoroso", "vivo",
};
// The umlauts here are compared byte for byte with terms that the parser has converted from
// Latin-1 to UTF-8, so this source must stay UTF-8. The order is the glossary's own and not
// strictly alphabetical (hauptstimme stands before halbe), so sorting the array would break the
// comparison.
const char* const EXPRESSION_GERMAN_TERMS[] = {
    "aber", "ausdrucksvoll", "beruhigen", "bewegt", "bewegter", "daher", "dämpfer", "drängen", "einleiten",
    "erschütterung", "etwas", "flüchtig", "frei", "ganz", "gebrochen", "gedehnt", "gemächlich", "geschlagen",
    "gesprochen", "gesteigert", "gestopft", "gewöhnlich", "gleichmässig", "hauptstimme", "halbe", "halt",
    "hauptzeitmass", "heftiger", "hervortretend", "hörbar", "immer", "klangvoll", "klingen lassen", "kräftig",
    "kurz", "lebhaft", "leidenschaftlich", "mit", "nebenstimme", "nehmen", "neue", "nicht", "noch", "ohne",
    "plötzlich", "ruhig", "schleppend", "schon", "schwerer", "schwermütig", "sehr", "sprechstimme", "trauernd",
    "übertönend", "unterbrechung", "verhalten", "verklingen lassen", "verzweiflungsvoll", "vorwärts", "weg",
    "wieder", "wie oben", "zart", "ziemlich", "zurückhaltend", "zurückkehrend zum",
};
// Three of these terms, come, sombre and tristement, are in the Italian array too. A lookup takes
// the first entry, so typing one of them leads to Italian, yet the French list must still hold
// them.
const char* const EXPRESSION_FRENCH_TERMS[] = {
    "bien", "come", "détaché", "doux", "echoton", "éclatant", "encore", "en dehors", "en fusée", "et", "fois",
    "laissez vibrer", "lié", "main", "marqué", "pause", "peu", "plus", "sans", "seulement", "sombre", "son",
    "sourdine", "soutenu", "sur", "tres", "tristement", "unison (unis.)",
};
// The term "held, sustained" stands here twice on purpose: the glossary has two such entries, and
// both the parsed list and the combo box are expected to keep them. Removing one would make the
// count 211 instead of 212.
const char* const EXPRESSION_ENGLISH_TERMS[] = {
    "a little", "a passage for solo instrument in free, improvisatory style",
    "a quick reiteration of the same tone on a string instrument", "a short solo in the style of an air",
    "a violent shaking, deep emotion", "affectionate, with tender warmth", "again", "agitated, excited", "agitated",
    "agreeable", "all", "allow to sound", "alluring, flattering", "almost", "already", "always", "and then", "and",
    "as above, as before", "at the performer's discretion", "at the performer's liberty", "audible",
    "average range of a vocal part", "away, beyond", "broadening", "broken", "but", "calm", "chorus",
    "comfortable, easy", "comfortable", "dark, somber", "dejected, sad", "delaying, retarding", "delicately",
    "detached, short", "detached", "diminishing in dynamic and speed", "dissolving in", "doleful, sorrowful",
    "double the preceeding speed", "dragging", "drowning out", "dry, short", "dying away and becoming slower",
    "dying away", "easily, without strain", "emphasized", "end, close", "entirely, altogether", "equal, symmetrical",
    "expressive", "ferocious", "fleeting, transient", "for choral music without accompaniment", "for, at, in, etc.",
    "forward, onward", "free", "from the", "from there", "full of despair", "furiously", "gay, playful",
    "getting slower", "graceful", "gradually get softer", "gradually getting faster", "grandly", "growing broader",
    "half", "hammered stroke played with very short bows at the point", "hand (droite right; gauche left)",
    "heavier, more difficult", "heavy, weighting", "held back", "held, sustained", "held, sustained", "impassioned",
    "in a dignified manner", "in a humorous manner", "in a mournful style", "in a singing style",
    "in an energetic manner", "in the style of", "intensified", "interruption, suspension", "less movement, slower",
    "less", "let die away", "let vibrate", "light and graceful", "like, as", "like", "little by little",
    "little, a little", "little", "lively, with spirit", "lively", "loving", "majestically", "march-like",
    "marked, with emphasis", "more agitated", "more passionate, violent", "more",
    "most important voice in the phrase", "mournful, sad", "mournfully", "much, very", "mute", "mysteriously",
    "noisy", "non, not", "not", "on the..", "only", "original tempo", "outside, emphasized", "over, on",
    "passionate", "pathetically", "pause, rest", "peacefully", "plaintively", "playfully",
    "pluck the string with the finger", "pompous", "pressing on", "prominently", "quickening", "rather", "repeat",
    "resolutely", "restrained, held back", "return to original time", "return to..", "rhythmical",
    "robbed time, speeding up and slowing down", "robbed time", "sadly",
    "same pitches played by several instruments", "serious", "short", "simple", "singing in speaking style",
    "slight change of pitch on same note", "slowing in speed", "smoothly", "smother dynamic to nothing", "so much",
    "soft, light", "solemnly", "somber, dark", "somewhat, rather", "sonorous, full-sounding", "sound with full tone",
    "sound, tone", "sound", "sparkling, brilliant", "speaking voice", "spoken", "still, yet", "stop, hold",
    "stopped note by placing the hand in the bell of the horn", "stopped, in horn playing", "strong, forceful",
    "struck", "suave, gentle", "suddenly", "suitable, fitting", "sustained", "sweet, amiable, lovable", "sweetly",
    "tearfully", "tenderly, delicately", "tenderly",
    "the half note (minim) rather than the quarter note (crotchet) takes the beat",
    "the notes of a chord are played in succession rather than simultaneously", "the same",
    "the second most important voice in the phrase", "then", "tied", "times, as in number of", "to calm, to quiet",
    "to change", "to lead into", "to take", "too much", "tranquil, quiet, calm", "up to the..", "usual, customary",
    "very little", "very, well", "very", "vigorous, strong", "well", "with a barely audible sound",
    "with a light bouncing motion of the bow", "with an echo", "with brilliance or vivacity", "with decision",
    "with devotion", "with expression", "with fire", "with force or strength", "with passion", "with sorrow",
    "with spirit", "with taste, fitting mood and tempo", "with the", "with", "without",
};

// A glossary entry with its strings held as std::string, so that whole vectors of entries can be
// compared in one check and printed readably when they differ.
struct ExpressionEntryShown {
    int nLanguage;
    std::string term;
    std::string definition;
    bool operator==(const ExpressionEntryShown&) const = default;
};

// Found by GoogleTest through the argument's namespace, so it must stay in the same namespace as
// the struct. Without it a failed comparison would print raw bytes. The quotes make blanks at the
// ends of a term visible.
std::ostream& operator<<(std::ostream& os, const ExpressionEntryShown& entry)
{
    return os << entry.nLanguage << " '" << entry.term << "' '" << entry.definition << "'";
}

// Copies the entries in list order without sorting or merging, so a comparison also catches a
// wrong order or a lost duplicate.
std::vector<ExpressionEntryShown> ExpressionEntriesOf(const CExpressionList& list)
{
    std::vector<ExpressionEntryShown> shown;
    for (const tagExpressionEntry& entry : list.GetEntries())
        shown.push_back({entry.nLanguage, entry.term.ToStdString(), entry.definition.ToStdString()});
    return shown;
}

// Keeps the order in which the list returns the terms. The result is empty for a language without
// entries, which the lookup test relies on for German.
std::vector<std::string> ExpressionTermsOf(const CExpressionList& list, int nLanguage)
{
    std::vector<std::string> terms;
    for (const CString& term : list.GetTerms(nLanguage))
        terms.push_back(term.ToStdString());
    return terms;
}

// Reads the items by index and leaves the current item and the edit text untouched, so it can be
// called in the middle of a dialog step.
std::vector<std::string> ExpressionComboItems(QComboBox* pCombo)
{
    std::vector<std::string> items;
    for (int i = 0; i < pCombo->count(); ++i)
        items.push_back(pCombo->itemText(i).toStdString());
    return items;
}

// Turns the radio buttons back into a language number. The widgets are numbered from 1 and the
// languages from 0, so radio3 stands for language 2, French. The result is -1 when no button is
// checked.
int ExpressionRadioChecked(TVQtDialog* pDialog)
{
    int nChecked = -1;
    for (int i = 0; i < CExpressionList::LANGUAGE_COUNT; ++i) {
        if (FormWidget<QRadioButton>(pDialog, QString("radio%1").arg(i + 1).toUtf8().constData())->isChecked())
            nChecked = i;
    }
    return nChecked;
}

// Each case gives a file's bytes and the entries expected from them. An entry takes the language
// of the last known header above it, so the cases cover the headers together with the trimming,
// splitting and decoding of lines.
TEST(ExpressionList, ReadsHeadersEntriesAndLinesOfAnyLength)
{
    // Far longer than a usual line, to show that no fixed line length cuts a definition short or
    // spills its rest into the next entry.
    const std::string strLong(3000, 'x');
    struct Case {
        const char* pszName;
        QByteArray bytes;
        std::vector<ExpressionEntryShown> entries;
    };
    // Trimming comes before the length check: "  ma " shrinks to two characters and is dropped,
    // while "abc|" has four and stays. The header "@fr" has three, so it is dropped as well and
    // "main" remains Italian. Trimming works on the line and not on its parts, so the blanks
    // beside the bar in "dolce |  sweetly" survive. The literal after \xfc is split because the b
    // and e of "ber" would otherwise be read as further hex digits.
    const Case cases[] = {
        {"headers in any case, Italian before the first",
         "dolce|sweetly\n@GeRMan\nhalt|stop, hold\n@FRENCH\npeu|little\n@english\nlittle|\n@Italian\nvivo|lively\n",
         {{0, "dolce", "sweetly"}, {1, "halt", "stop, hold"}, {2, "peu", "little"}, {3, "little", ""},
          {0, "vivo", "lively"}}},
        {"an unknown header keeps the language", "@German\n@Spanish\nmit|with\n", {{1, "mit", "with"}}},
        {"lines of three characters or fewer are dropped", "ab|\nabc|\n  ma \n@fr\nmain|hand\n",
         {{0, "abc", ""}, {0, "main", "hand"}}},
        {"blanks and carriage returns trimmed", "  dolce |  sweetly \r\n\t@german\t\r\nzart|tenderly\r\n",
         {{0, "dolce ", "  sweetly"}, {1, "zart", "tenderly"}}},
        {"no bar: the whole line is the definition", "a line without a bar\n", {{0, "", "a line without a bar"}}},
        {"split at the first bar", "a|b|c\n", {{0, "a", "b|c"}}},
        {"Latin-1 letters become UTF-8", "@german\nd\xe4mpfer|mute\n\xfc" "ber|over\n",
         {{1, "d\xc3\xa4mpfer", "mute"}, {1, "\xc3\xbc" "ber", "over"}}},
        {"a 3,000-character line is read whole", QByteArray(("long|" + strLong + "\nnext|one").c_str()),
         {{0, "long", strLong}, {0, "next", "one"}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A new list for each case, so that neither entries nor the language of the last header
        // can carry over from the case before.
        CExpressionList list;
        list.Parse(c.bytes);
        EXPECT_EQ(ExpressionEntriesOf(list), c.entries);
    }
}

// The lookup goes by the whole term and across the languages. GetDefinition and GetLanguage have
// to agree on the same entry, so each case asks for both.
TEST(ExpressionList, LooksUpTheFirstEntryOfAnyLanguageIgnoringAsciiCase)
{
    CExpressionList list;
    // The term come has two different meanings here, which lets the test tell which entry was
    // found: "like, as" is the Italian one and "like" the French one.
    list.Parse("@Italian\ncome|like, as\nsotto voce|softly\n@French\ncome|like\nsombre|dark\n@English\nlike|\n");
    struct Case {
        const char* pszText;
        const char* pszDefinition;
        int nLanguage;
    };
    // A term that is not found gives an empty definition and language 0, the same number as
    // Italian, so the language alone does not tell whether a term exists. The English "like" is
    // found although its definition is empty, as its language 3 shows. "sotto" fails because a
    // prefix of "sotto voce" is no match.
    const Case cases[] = {
        {"come", "like, as", 0}, {"COME", "like, as", 0}, {"Sotto Voce", "softly", 0}, {"sombre", "dark", 2},
        {"like", "", 3},         {"unknown", "", 0},      {"", "", 0},                 {"sotto", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(list.GetDefinition(c.pszText), c.pszDefinition);
        EXPECT_EQ(list.GetLanguage(c.pszText), c.nLanguage);
    }
    // The first-entry rule holds for lookups and not for the term lists: come appears under both
    // Italian and French.
    EXPECT_EQ(ExpressionTermsOf(list, 0), (std::vector<std::string>{"come", "sotto voce"}));
    EXPECT_EQ(ExpressionTermsOf(list, 2), (std::vector<std::string>{"come", "sombre"}));
    EXPECT_TRUE(ExpressionTermsOf(list, 1).empty());
}

TEST(ExpressionList, AnUnreadableFileLeavesTheListEmpty)
{
    CExpressionList list;
    // Fills the list first, so that the checks below prove that a failed load removes the old
    // entries and does not merely leave an empty list empty.
    list.Parse("dolce|sweetly\n");
    EXPECT_FALSE(list.Load("/nonexistent/expressions.mdt"));
    EXPECT_TRUE(list.GetEntries().empty());
    EXPECT_EQ(list.GetDefinition("dolce"), "");
}

// Compares the resource with the arrays above, then checks rules that tie the languages together,
// and last the bytes on disk. A change to the glossary needs the same change in the arrays, the
// counts and possibly the quoted rows.
TEST(ExpressionGlossary, BuiltInFileHoldsEveryTermInOrderWithItsMeaning)
{
    CExpressionList list;
    // The path names a Qt resource built into the program. The test stops here if it can't be
    // read, since the later checks would only repeat that failure.
    ASSERT_TRUE(list.Load(":/expressions.mdt"));
    struct Language {
        int nLanguage;
        std::vector<std::string> terms;
    };
    const Language languages[] = {
        {CExpressionList::LANGUAGE_ITALIAN, {std::begin(EXPRESSION_ITALIAN_TERMS), std::end(EXPRESSION_ITALIAN_TERMS)}},
        {CExpressionList::LANGUAGE_GERMAN, {std::begin(EXPRESSION_GERMAN_TERMS), std::end(EXPRESSION_GERMAN_TERMS)}},
        {CExpressionList::LANGUAGE_FRENCH, {std::begin(EXPRESSION_FRENCH_TERMS), std::end(EXPRESSION_FRENCH_TERMS)}},
        {CExpressionList::LANGUAGE_ENGLISH, {std::begin(EXPRESSION_ENGLISH_TERMS), std::end(EXPRESSION_ENGLISH_TERMS)}},
    };
    // Indexed by language number, so the order must be Italian, German, French, English. These
    // numbers check the arrays themselves: a term lost from both an array and the glossary would
    // otherwise go unnoticed.
    const size_t expectedCounts[] = {145, 66, 28, 212};
    for (const Language& language : languages) {
        SCOPED_TRACE(language.nLanguage);
        EXPECT_EQ(language.terms.size(), expectedCounts[language.nLanguage]);
        EXPECT_EQ(ExpressionTermsOf(list, language.nLanguage), language.terms);
    }
    // The sum of the four counts, 145 + 66 + 28 + 212. It also shows that no entry carries a
    // language outside the four.
    ASSERT_EQ(list.GetEntries().size(), 451u);

    // The languages come in order, each entry but the English ones has a
    // meaning, and every English term is the meaning of another entry.
    std::set<std::string> meanings;
    // Starts at Italian, the lowest number. Equal numbers are allowed in the loop, so a language
    // may run over many entries, but going back to an earlier one fails.
    int nPreviousLanguage = 0;
    for (const tagExpressionEntry& entry : list.GetEntries()) {
        EXPECT_GE(entry.nLanguage, nPreviousLanguage) << entry.term.GetString();
        nPreviousLanguage = entry.nLanguage;
        if (entry.nLanguage != CExpressionList::LANGUAGE_ENGLISH) {
            EXPECT_FALSE(entry.definition.IsEmpty()) << entry.term.GetString();
            // The definition is stored whole, commas included. "for, at, in, etc." must therefore
            // appear as one English term and not as four.
            meanings.insert(entry.definition.ToStdString());
        }
    }
    // A second pass, so that the full set of meanings exists before the first English term is
    // looked up. The check thus does not depend on the language order tested above.
    for (const tagExpressionEntry& entry : list.GetEntries()) {
        if (entry.nLanguage == CExpressionList::LANGUAGE_ENGLISH) {
            EXPECT_TRUE(entry.definition.IsEmpty()) << entry.term.GetString();
            // A set holds each string once, so the count is 1 or 0 even for a meaning shared by
            // several entries.
            EXPECT_TRUE(meanings.count(entry.term.ToStdString()) == 1) << entry.term.GetString();
        }
    }

    const std::vector<ExpressionEntryShown> entries = ExpressionEntriesOf(list);
    // Sample rows that pair terms with their meanings, which the term arrays can't check. The
    // first three must also be the first three entries of the glossary, so new rows belong at the
    // end.
    const ExpressionEntryShown quoted[] = {
        {0, "a", "for, at, in, etc."},
        {0, "a capella", "for choral music without accompaniment"},
        {0, "a capriccio", "in a humorous manner"},
        {1, "aber", "but"},
        {1, "ausdrucksvoll", "with expression"},
        {2, "bien", "very, well"},
        {3, "a little", ""},
    };
    for (const ExpressionEntryShown& row : quoted)
        EXPECT_NE(std::find(entries.begin(), entries.end(), row), entries.end()) << row;
    // Compares positions as well as contents: the search above would accept these rows anywhere in
    // the list.
    EXPECT_EQ((std::vector<ExpressionEntryShown>(entries.begin(), entries.begin() + 3)),
              (std::vector<ExpressionEntryShown>(std::begin(quoted), std::begin(quoted) + 3)));

    // Latin-1 on disk, with no other letters beyond ASCII than ä, é, ö, ü.
    QFile file(":/expressions.mdt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::set<int> beyondAscii;
    // Reads the raw bytes, past the parser's conversion. The casts to unsigned char are needed
    // because char may be signed, and 0xE4 would then be -28 instead of 228.
    for (const char ch : file.readAll()) {
        if (static_cast<unsigned char>(ch) > 127)
            beyondAscii.insert(static_cast<unsigned char>(ch));
    }
    // These are the Latin-1 codes of ä, é, ö and ü. A glossary saved as UTF-8 would fail here,
    // since it stores ä as the two bytes 195 and 164.
    EXPECT_EQ(beyondAscii, (std::set<int>{228, 233, 246, 252}));
}

// Opens the dialog with a text and a remembered language and checks what it shows before anything
// is touched. OK then has to return the text as it came and store the language that was shown.
TEST(ExpressionDialog, OpensOnTheLanguageOfTheTextAndShowsItsMeaning)
{
    struct Case {
        const char* pszText;
        int nLanguageBefore;
        int nLanguage;
        size_t nTerms;
        const char* pszFirstTerm;
        const char* pszDefinition;
    };
    // A text decides the language, and the remembered one counts only when the text is empty.
    // "aber" switches from Italian to German, while an empty text stays on French or English. An
    // unknown text falls back to Italian even when French was remembered, because the lookup
    // reports 0 for it.
    const Case cases[] = {
        {"aber", 0, 1, 66, "aber", "but"},
        {"AUSDRUCKSVOLL", 0, 1, 66, "aber", "with expression"},
        {"no such term", 2, 0, 145, "a", ""},
        {"", 2, 2, 28, "bien", ""},
        {"", 3, 3, 212, "a little", ""},
        // Italian and French both list it: the first entry wins.
        {"come", 3, 0, 145, "a", "like, as"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        CExpressionDlg::SetChosenLanguage(c.nLanguageBefore);
        // Passed to the dialog as both input and result, so a fresh copy is made for each case.
        CString strText = c.pszText;
        const int nResult = DriveSymbolDialog(
            "CExpressionDlg", [&] { return CExpressionDlg::Run(strText); }, [&](TVQtDialog* pDialog) {
                EXPECT_EQ(pDialog->windowTitle(), "Expression");
                auto* pCombo = FormWidget<QComboBox>(pDialog, "combo1");
                EXPECT_TRUE(pCombo->isEditable());
                // The field keeps the caller's spelling: AUSDRUCKSVOLL stays in capitals although
                // the matching entry is in small letters.
                EXPECT_EQ(pCombo->currentText().toStdString(), c.pszText);
                EXPECT_EQ(ExpressionRadioChecked(pDialog), c.nLanguage);
                EXPECT_EQ(static_cast<size_t>(pCombo->count()), c.nTerms);
                // The first item belongs to the language's list and not to the text. For "come" it
                // is "a", the first Italian term.
                EXPECT_EQ(pCombo->itemText(0).toStdString(), c.pszFirstTerm);
                EXPECT_EQ(FormWidget<QLabel>(pDialog, "definition")->text().toStdString(), c.pszDefinition);
                ClickFormButton(pDialog, QDialogButtonBox::Ok);
            });
        EXPECT_EQ(nResult, IDOK);
        EXPECT_EQ(strText, c.pszText);
        // The language derived from the text replaces the one set before the dialog opened, so the
        // next dialog with an empty text would start from it.
        EXPECT_EQ(CExpressionDlg::GetChosenLanguage(), c.nLanguage);
    }
}

// Walks through one dialog: change the language, type a term, damage it, pick one from the list,
// then cancel. The combo box lists one language at a time, but the meaning is looked up in the
// whole glossary.
TEST(ExpressionDialog, ALanguageChangeKeepsTheTextAndTypingShowsEachMeaning)
{
    CExpressionDlg::SetChosenLanguage(CExpressionList::LANGUAGE_ITALIAN);
    CString strText = "dolce";
    const int nResult = DriveSymbolDialog(
        "CExpressionDlg", [&] { return CExpressionDlg::Run(strText); }, [&](TVQtDialog* pDialog) {
            auto* pCombo = FormWidget<QComboBox>(pDialog, "combo1");
            auto* pDefinition = FormWidget<QLabel>(pDialog, "definition");
            EXPECT_EQ(pDefinition->text(), "sweetly");

            // Button 4 is language 3, English. The click refills the combo box, which must not
            // replace the edit text by the first item of the new list.
            FormWidget<QRadioButton>(pDialog, "radio4")->click();
            EXPECT_EQ(ExpressionComboItems(pCombo),
                      (std::vector<std::string>(std::begin(EXPRESSION_ENGLISH_TERMS),
                                                std::end(EXPRESSION_ENGLISH_TERMS))));
            EXPECT_EQ(pCombo->currentText(), "dolce");
            // The meaning of the Italian word stays although the list now shows English terms.
            EXPECT_EQ(pDefinition->text(), "sweetly");

            // An Italian term typed while English is chosen.
            pCombo->lineEdit()->selectAll();
            // The text was selected just before, so the first key replaces "dolce" instead of
            // adding to it. Real key events are sent so that the dialog reacts as it does to a
            // user.
            QTest::keyClicks(pCombo->lineEdit(), "con brio");
            EXPECT_EQ(pCombo->currentText(), "con brio");
            EXPECT_EQ(pDefinition->text(), "with brilliance or vivacity");
            // Leaves "con bri", which is no term, so the meaning must be cleared and not keep the
            // text of the last match.
            QTest::keyClick(pCombo->lineEdit(), Qt::Key_Backspace);
            EXPECT_EQ(pDefinition->text(), "");

            FormWidget<QRadioButton>(pDialog, "radio2")->click();
            // Choosing an item from the list has to update the meaning just as typing does. The
            // German list must be loaded by the click before, or "aber" would not be found among
            // the items.
            pCombo->setCurrentIndex(pCombo->findText("aber"));
            EXPECT_EQ(pDefinition->text(), "but");
            ClickFormButton(pDialog, QDialogButtonBox::Cancel);
        });
    EXPECT_EQ(nResult, IDCANCEL);
    // Cancel drops the text: the caller keeps "dolce" although the field held "aber" at the end.
    // The language is treated differently and stays at the last button clicked.
    EXPECT_EQ(strText, "dolce");
    EXPECT_EQ(CExpressionDlg::GetChosenLanguage(), CExpressionList::LANGUAGE_GERMAN);
}

// A missing glossary must not stop the dialog: it opens with an empty list and no meanings, and
// the text can still be edited and returned.
TEST(ExpressionDialog, WithoutItsGlossaryItIsAPlainTextField)
{
    CExpressionDlg::SetChosenLanguage(CExpressionList::LANGUAGE_FRENCH);
    CExpressionDlg dlg;
    // Set before the dialog runs, because the glossary is loaded from this path when it opens. The
    // test needs its own dialog object for this, where the others go through Run.
    dlg.m_strListPath = "/nonexistent/expressions.mdt";
    dlg.m_strText = "dolce";
    const int nResult = RunSymbolDialog(dlg, "CExpressionDlg", [](TVQtDialog* pDialog) {
        auto* pCombo = FormWidget<QComboBox>(pDialog, "combo1");
        EXPECT_EQ(pCombo->count(), 0);
        EXPECT_EQ(pCombo->currentText(), "dolce");
        EXPECT_EQ(FormWidget<QLabel>(pDialog, "definition")->text(), "");
        pCombo->lineEdit()->selectAll();
        QTest::keyClicks(pCombo->lineEdit(), "molto vivace");
        ClickFormButton(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_strText, "molto vivace");
    // French was set at the start, but "dolce" can't be found in an empty glossary, so the
    // language falls back to Italian as it does for an unknown term.
    EXPECT_EQ(CExpressionDlg::GetChosenLanguage(), CExpressionList::LANGUAGE_ITALIAN);
}

} // namespace
} // namespace tv
