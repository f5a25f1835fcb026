#pragma once
// The root of one score document's notation model. It owns the parts in
// score order and holds what belongs to the whole score: title and
// composer, the default tempo, the instrument templates, the text styles,
// the output-device volumes, the automatic drum track and its part and the
// layout revision that views compare with the
// value they last saw. A score without a document (clipboard and template
// scores) must not use the document's services.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/AutoDrumTrack.h"
#include "Score/ETextStyleMgr.h"
#include "Score/InstrumentTemplateSet.h"
#include "Score/ObjectIdCounter.h"
#include "Score/PageImage.h"
#include "Score/ScoreObject.h"
#include "Undo/ObjectPath.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tv {

struct CLayoutPools;
class CDC;
class CLayoutPage;
class CMidi;
struct CNewRirSettings;
struct CSystemTemplate;
class CScorePageList;
class CSystemTemplateList;
class CPaintContext;
class CPart;
class COperationManager;
class CProgressInterface;
class CScoreDocument;
class CSystemManager;
class CZuzReader;
class CZuzWriter;
class ILayoutContext;
class ILyricDictionary;
class IPropertiesOwner;

// Id of the application property that gives a new score its layout mode.
constexpr UINT PROPERTY_LAYOUT_MODE = 8372;
constexpr int DEFAULT_LAYOUT_MODE = 1;
// The layout mode that lays every part out as one continuous line.
constexpr int LAYOUT_MODE_CONTINUOUS = 3;
// Number of MIDI output devices with a volume pair, and full volume.
constexpr int DEVICE_VOLUME_COUNT = 32;
constexpr DWORD DEVICE_VOLUME_FULL = 65535;
// The default tempo of a new score: 100 undotted quarters per minute.
constexpr int DEFAULT_BEAT_UNIT = 4;
constexpr int DEFAULT_BEATS_PER_MINUTE = 100;
// Pan and volume of the drum instrument where nothing sets them.
constexpr int DEFAULT_DRUM_PAN = 64;
constexpr int DEFAULT_DRUM_VOLUME = 100;

// The revision after nRevision. It never becomes 0, so that a view's
// remembered revision of 0 always differs: -1 is followed by 1.
int NextLayoutRevision(int nRevision);

// The score is also the root that undo paths resolve against: part by id,
// then staff or system in the part, measure in the system, chunk in the
// measure and children of chunks.
class CScore : public CScoreObject, public CScorePathRoot {
public:
    static constexpr LONG TAG = MakeTag("scor");

    // An empty score: no document, no parts, no MIDI partner, revision 1,
    // the built-in instrument templates, the standard text styles and a
    // drum track without entries; the layout mode comes from the
    // application settings (1 without them).
    CScore();
    // Deletes every part; their destructors break their MIDI links.
    ~CScore() override;

    CScoreDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CScoreDocument* pDocument) { m_pDocument = pDocument; }
    // Links the score with the MIDI document that mirrors it. With bLink
    // the score makes the link, and the document builds itself from the
    // score (nothing when it is the partner already); without it the
    // document has linked itself and takes the output device volumes. A
    // document that another object is linked with is refused: FALSE,
    // nothing changed. A null document with bLink breaks the link on both
    // sides.
    BOOL AttachMidi(CMidi* pMidi, BOOL bLink);
    // The linked MIDI document, built first when its build was left for
    // later; null without one, also once it has gone.
    CMidi* GetMidi() const;
    // The linked MIDI document as it is, perhaps not built yet: for the
    // questions an unbuilt model answers (is it playing), asked while
    // drawing, which must not build it.
    CMidi* GetLinkedMidi() const;
    // Every part is linked with its MIDI part again (the unlinked one of its
    // id, else a new one converted from the part), and every part's system
    // manager re-links its systems, staves and measures. After an undo or
    // redo and after a change of the output ports; nothing without a MIDI
    // document.
    void RebuildMidiLinks();
    // The document's own settings; null without a document.
    IPropertiesOwner* GetDocumentProperties() const;
    // The document's id counter; a score without a document (clipboard and
    // template scores) counts its own.
    CObjectIdCounter& GetObjectIdCounter();

    // Opens a file that the reader has loaded: checks the header and reads
    // the whole document into this empty score under a progress task. A
    // foreign file gives FALSE without a message; a version this program
    // cannot read, and a damaged file, give FALSE after an error message.
    // The texts are measured with the first view's window, unless the
    // caller measures them itself (bMeasureTexts FALSE).
    BOOL LoadZuz(CScoreDocument* pDocument, CZuzReader& reader, BOOL bMeasureTexts = TRUE);
    // The reading task: the records after the header, linked into the
    // score. FALSE, with the score left empty, when the file is damaged;
    // the reader's failure then says why and where.
    BOOL ReadZuz(CProgressInterface* pProgress, CZuzReader& reader);
    // Reads a partwise MusicXML file into one new part of this score under a
    // progress task, through an operation manager without history. FALSE
    // when the file was refused; strError then says why (the score may
    // hold the new, empty part). strWarning tells what a read file lost or
    // gained on the way (empty when nothing).
    BOOL ImportMusicXml(CScoreDocument* pDocument, const CString& strPath, CString& strError, CString& strWarning);
    // The import task: the importer over this score and a manager with the
    // document's id counter.
    BOOL ImportMusicXmlTask(CProgressInterface* pProgress, const CString& strPath, CString& strError,
                            CString& strWarning);

    // The fields of the 'scor' record after the part list. The document's
    // properties and the flag after them are written only when the score
    // has a document; the reader always expects them and, without a
    // document, passes over the properties. FALSE when the writer failed or
    // the stream ended early (the score then keeps what it read).
    BOOL WriteBody(CZuzWriter& writer) const;
    // The document: header, 'scor' record and every part's records (copy
    // mode off). With bCopyMarkedOnly only the copy-marked parts are
    // counted, listed and written. FALSE when the writer failed, as on a
    // record too long for its frame.
    BOOL Write(CZuzWriter& writer, BOOL bCopyMarkedOnly) const;
    BOOL ReadBody(CZuzReader& reader);

    // Parts, in score order; each part's index equals its position.
    int GetPartCount() const { return static_cast<int>(m_parts.size()); }
    // Null out of range.
    CPart* GetPart(int nIndex) const;
    // Appends the part, renumbers every part and makes this its score.
    void AddPart(std::unique_ptr<CPart> pPart);
    // A new part of the id at nIndex (clamped to the part count), made for
    // this score with one staff and one system of the five ids; the parts
    // are renumbered and the layout refreshed. Null, changing nothing, when
    // a part already has the id.
    CPart* InsertPartAt(int nIndex, int nPartId, int nStaffId, int nSystemId, int nMeasureId, int nLeftBarlineId,
                        int nRightBarlineId);
    // The editing command: a new part at nIndex with fresh ids, as an undo
    // step of its own (a null manager inserts it directly).
    CPart* InsertPart(COperationManager* pManager, int nIndex);
    // Starts this empty score from the chosen preset of the list: a preset
    // at or beyond the list's last entry is chosen by the custom line-up's
    // staff count (and the settings name it); the custom entry is built
    // from the settings, any other preset's score file is read. Title,
    // composer and default tempo come from the settings, the instrument
    // templates are the built-in ones. FALSE when the preset is not in the
    // list or its file cannot be read.
    BOOL LoadTemplate(CScoreDocument* pDocument, CNewRirSettings& settings, CSystemTemplate& custom,
                      const CScorePageList& pageList, const CSystemTemplateList& list);
    // The drum template's first bar tells how to make a drum accompaniment
    // style: a text of the id, one line of the help a line, placed left of
    // the first part's first measure. Nothing without that measure.
    void AddDrumTemplateHelp(int nId);
    // Every part takes the list's page formats (mode, paper, orientation)
    // and its four default pages, keeping its own page records
    // (CPart::SetPageTemplates); one progress step a part.
    void ApplyPageTemplates(COperationManager* pManager, const CScorePageList& pageList, BOOL bRelayout,
                            CProgressInterface* pProgress);
    // A new part at nIndex built from the new-score settings and the
    // line-up of staves (CPart::BuildFromSettings); with a manager as one
    // "Insert part" step. Answers the part, null when it could not be made.
    CPart* BuildFromSettings(int nIndex, COperationManager* pManager, const CNewRirSettings& settings,
                             const CSystemTemplate& lineUp, const CScorePageList& pageList);
    // A new score of the document (whose id counter starts again from 0)
    // holding a copy of the part, or of every part when null, with this
    // score's text styles, instrument templates, drum track, default tempo,
    // title, composer and fresh-recognition flag; device volumes and layout
    // mode are a new score's.
    std::unique_ptr<CScore> CreateFromPart(CScoreDocument* pDocument, const CPart* pPart) const;
    // After every recognised page is merged: every part is cleaned up and
    // set up (CPart::SetupAfterRecognition), braced staves share their
    // dynamics, every line's columns take the parameters of a line start,
    // restated clefs go, and cut time sets the default tempo. Without undo;
    // the progress (when given) gets one step a part.
    void PostProcessRecognition(const ILyricDictionary* pDictionary, CProgressInterface* pProgress);
    // The last step of a recognised score: in every part, a staff whose
    // first measure is not on any page takes there the clef and key it
    // starts with on the page. One step.
    void FinishSystems(COperationManager* pRecorder);
    // A score whose first time signature is cut time (2 over 0 or 2) plays
    // by default at 60 half notes a minute, as a "Set default tempo" step.
    void ApplyCutTimeTempo(COperationManager* pManager);
    // Joins the first part of one recognised page score into this score,
    // in page order: as a part of its own when bNewPart is set or this
    // score has none yet (the caller renumbers), else behind the last part
    // (CPart::AppendPart, bAlignBottom passed on). The page's recognition
    // text styles are added here where missing, and its texts take their
    // index here. The page score is left without parts; one without a part
    // changes nothing.
    void MergePageScore(CScore& pageScore, BOOL bNewPart, BOOL bAlignBottom);
    // The editing command "Delete part", one undo step (CPart::Delete); then
    // the parts are renumbered and every layout refreshed. Nothing for a
    // part of another score.
    void DeletePart(CPart* pPart, COperationManager* pManager);
    // Deletes the part at nIndex (the others keep their order), clearing
    // the drum-track part when it is that part, and renumbers; the layout
    // pages are collected again, so that none of the part's stays listed.
    // An index out of range changes nothing.
    void RemovePartAt(int nIndex);
    // Null when no part has the id.
    CPart* FindPartById(int nId) const;

    void* FindPart(int nId) override;
    void* FindStaffById(void* pPart, int nId) override;
    void* FindSystemById(void* pPart, int nId) override;
    void* FindMeasureById(void* pSystem, int nId) override;
    void* FindChunkById(void* pMeasure, int nId) override;
    void* FindChildById(void* pParent, int nId) override;
    // -1 when the part is not one of this score's.
    int IndexOfPart(const CPart* pPart) const;
    // The first part whose copy mark is set; null when none is.
    CPart* GetFirstCopyMarkedPart() const;
    // Lets every part set its copy mark from the selection and counts the
    // parts that answered TRUE.
    int CountPartsMarkedFromSelection();
    // Every part's objects in part order; the score does not add itself.
    void CollectInto(CScoreObjectList& objects) override;

    int GetLayoutRevision() const { return m_nLayoutRevision; }
    // Paginates pPart, or every part when null, then advances the layout
    // revision. A part without a system manager has no layout to refresh.
    void InvalidateLayout(CPart* pPart);
    int GetLayoutMode() const { return m_nLayoutMode; }
    // Stores the mode (LAYOUT_MODE_CONTINUOUS lays parts out continuously)
    // and paginates every part.
    void SetLayoutMode(int nMode);
    // How the views place the pages: 0 side by side, 1 one below the
    // other, 2 facing pairs, 3 the long view, which also lays the parts
    // out continuously. A new score starts side by side, or in the long
    // view when its layout mode is continuous. Setting it advances the
    // layout revision, so that the views place their pages again.
    int GetPageArrangement() const { return m_nPageArrangement; }
    void SetPageArrangement(int nArrangement);

    // The record pools every layout line and staff row of the score draws
    // from.
    CLayoutPools& GetLayoutPools() { return *m_pLayoutPools; }
    // Every layout page of every part, in part order; the parts own them.
    const std::vector<CLayoutPage*>& GetLayoutPages() const { return m_layoutPages; }
    // Lists the parts' pages again, numbering them by their place in the
    // list, and advances the revision; pagination ends with it.
    void CollectLayoutPages();
    // -1 when the page is not listed.
    int IndexOfLayoutPage(const CLayoutPage* pPage) const;
    // Every part's pages register with the context, which then completes
    // its page table.
    void RegisterPageGeometry(CPaintContext& context);

    // Page images. The part's slot takes that page (from 1) of the file;
    // false when the part does not exist or the image does not load.
    bool SetPageImage(int nPart, int nIndex, const CString& strPath, int nPage);
    bool AllPageImagesLoaded() const;
    // Some part has an image slot.
    bool HasPageImages() const;
    // One page list for display per part, in the parts' order, its bitmap
    // slots empty.
    void MakeBitmapCaches(std::vector<tagPartPageList>& lists) const;
    // Part i's pages with their images behind, drawn with list i, for as
    // many parts as there are lists; a list made for another part draws
    // nothing.
    void DrawPageImages(CPaintContext& context, const RECT* pClip, std::vector<tagPartPageList>& lists) const;
    // Every part's layout pages that meet the clip rectangle.
    void DrawPages(CPaintContext& context, ILayoutContext* pEditing, const RECT* pClip) const;
    // Every page recomputes the offsets and items of its lines.
    void RelayoutPages();
    // Every measure of every part measures its texts and lyric syllables
    // in the score's text styles with the device context; the layout keeps
    // the widths until the texts are measured again.
    void LayoutParts(CDC* pDC);
    // LayoutParts, then every part is laid out again.
    void LayoutWithPainter(CDC* pDC);
    // Every part's pages and rows registered with a paint context of their
    // own (printing's), which then completes its page table; the views'
    // contexts are not touched.
    void LayoutForPainting(CPaintContext& context);
    // LayoutParts with a device context of the document's first view,
    // without a new layout. FALSE, nothing measured, without such a view.
    BOOL LayoutWithFirstView();

    // Every part's system manager: time positions of all measures (after
    // undo, redo and opening), key signatures and clefs chained through the
    // staves, bar numbers.
    void UpdateTimePositions();
    void ChainClefsAndKeys();
    // Every part's system manager refreshes its staves (RefreshStaves).
    void RefreshStaves();
    void RenumberBars();
    // Every system's MIDI bar measures by its meter or by the system as the
    // document's time-signature setting and the system's lock say.
    void ApplyTimeSignatureLock();
    // Every vertical event of every measure refreshes its voices.
    void RefreshVerticalEvents();
    // Every slur of every part takes the extend duration and switch, every
    // trill the permutation level, in one step ("Slur properties", "Trill
    // properties").
    void SetSlurValues(COperationManager* pRecorder, int nValue, BOOL bOn);
    void SetTrillValue(COperationManager* pRecorder, int nLevel);
    // Every text of the score in the style goes to style 0; every selected
    // text takes the style. Each change is a "Change text" step of its own
    // inside the caller's step (rehearsal marks keep theirs).
    void ResetTextStyle(COperationManager* pRecorder, int nStyle);
    void ApplyTextStyleToSelection(COperationManager* pRecorder, int nStyle);
    // Every arpeggio of the score takes the spread, in the caller's step.
    void SetArpeggioValue(COperationManager* pRecorder, int nSpread);
    // Every stem and rest of the score (with bStemsOnly every stem) takes
    // the duration parameter, in the caller's step.
    void SetDurationParamOnAll(COperationManager* pRecorder, int nParam, int nValue, BOOL bStemsOnly);
    // The same over the spanners and symbols of one kind, each in one
    // step: "Dynamics properties" (levels of crescendo lines and hairpins),
    // "Accelerando/descelerando properties", "Dynamic symbol properties",
    // "Tempo properties".
    void SetHairpinValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind);
    void SetDynamicSpannerValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind);
    void SetAccelerandoValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind);
    void SetDynamicMarkVolume(COperationManager* pRecorder, int nCode, int nVolume);
    void SetTempoSymbolValues(COperationManager* pRecorder, int nCode, int nValue);
    // In one step "Edit tempo"; TRUE when any part changed.
    BOOL ScaleTempoMarks(COperationManager* pRecorder, double dFactor);
    BOOL RemoveRubatoMarks(COperationManager* pRecorder);
    // In one step "Change velocity"; TRUE when any part changed: every
    // event's velocities move the fraction (0 .. 1) of the way towards the
    // middle of their measure's range, or every event whose notes differ
    // from 85 on average gets 85 on every note.
    BOOL ScaleVerticalEvents(COperationManager* pRecorder, double dFactor);
    BOOL ResetVelocities(COperationManager* pRecorder);
    // In the caller's step: every part's selected measures beamed (spaced)
    // again; TRUE when any part had a selected measure.
    BOOL AutoBeamSelected(COperationManager* pRecorder);
    BOOL AutoSpaceSelected(COperationManager* pRecorder);
    // In the caller's step: every part's chunks of the tag take the
    // smallest placement among them; TRUE when any part has such a chunk.
    BOOL AlignChunks(COperationManager* pRecorder, LONG tag);

    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(const CString& strTitle) { m_strTitle = strTitle; }
    const CString& GetComposer() const { return m_strComposer; }
    void SetComposer(const CString& strComposer) { m_strComposer = strComposer; }

    // Beat unit as duration code (4 quarter, 3 half, 5 eighth ...), its
    // number of dots and the beats per minute.
    void GetDefaultTempo(int& nBeatUnit, int& nDots, int& nBeatsPerMinute) const;
    // The default tempo in quarter notes per minute (truncated); 0 for a
    // beat unit outside the note values.
    int GetDefaultTempoValue() const;
    // Stores the default tempo in the score's own fields; a linked MIDI
    // document's first tempo follows it.
    void ApplyDefaultTempo(int nBeatUnit, int nDots, int nBeatsPerMinute);
    // The same as an undo step of its own; a null manager applies it
    // directly.
    void SetDefaultTempo(COperationManager* pManager, int nBeatUnit, int nDots, int nBeatsPerMinute);

    // Parameter 0 is the fresh-recognition flag (0 or 1); every other
    // index reads 0 and ignores changes.
    int GetParam(int nIndex) const;
    void ApplyParam(int nIndex, int nValue);
    // Records the change in the caller's open step; a null manager applies
    // it directly.
    void SetParam(COperationManager* pManager, int nIndex, int nValue);

    // Per output device 0 .. 31, 0 .. 65535; 0 for a device outside that
    // range, whose volumes cannot be set.
    DWORD GetDeviceVolumeLeft(int nDevice) const;
    DWORD GetDeviceVolumeRight(int nDevice) const;
    void SetDeviceVolumes(int nDevice, DWORD dwLeft, DWORD dwRight);

    const CInstrumentTemplateSet& GetInstrumentTemplates() const { return m_instrumentTemplates; }
    CInstrumentTemplateSet& GetInstrumentTemplates() { return m_instrumentTemplates; }
    void SetInstrumentTemplates(const CInstrumentTemplateSet& templates) { m_instrumentTemplates = templates; }
    // Adds the other score's templates that this score lacks, as one change
    // recorded in the caller's step (null manager: directly); indexMap gets,
    // for each of the other's templates, its index here (-1 when the table
    // is full).
    void MergeInstrumentTemplates(const CScore& other, COperationManager* pManager, std::vector<int>& indexMap);
    // The same for text styles: styleMap maps the other's style indices to
    // this score's.
    void MergeTextStyles(const CScore& other, COperationManager* pManager, std::map<int, int>& styleMap);
    // The sizes of the styles after the standard ones become nPercent of
    // what they were, as one change recorded in the caller's step (null
    // manager: directly); then every part scales its systems, measures and
    // page templates by as much (CPart::ScaleLayout).
    void ScaleTextStyles(COperationManager* pManager, int nPercent);
    // Takes over the other score's templates and styles without undo; for
    // clipboard scores.
    void CopyInstrumentsAndStyles(const CScore& other);
    const CETextStyleMgr& GetTextStyles() const { return m_textStyles; }
    CETextStyleMgr& GetTextStyles() { return m_textStyles; }
    const CAutoDrumTrack& GetDrumTrack() const { return m_drumTrack; }
    CAutoDrumTrack& GetDrumTrack() { return m_drumTrack; }

    // The part whose MIDI part carries the automatic drum track; null for
    // none. Not owned.
    CPart* GetDrumTrackPart() const { return m_pDrumTrackPart; }
    // Copies the settings (null: the default, an empty track) and makes
    // the part (null for none) the one the drum track plays in.
    void ApplyDrumTrack(const CAutoDrumTrack* pDrumTrack, CPart* pPart);
    // That part's id as a file stores it; only used while reading.
    int GetDrumTrackPartId() const { return m_nDrumTrackPartId; }
    void SetDrumTrackPartId(int nId) { m_nDrumTrackPartId = nId; }
    // The drum instrument's pan and volume (0 .. 127) as the score record
    // stores them: the coarse value of the first pan (volume) controller of
    // the drum-track part's MIDI part, else the value the file gave.
    int GetDrumPan() const;
    int GetDrumVolume() const;

private:
    // Every part's system manager in one undo step of the recorder's.
    void ForEachManager(COperationManager* pRecorder, UINT nStepId, const std::function<void(CSystemManager&)>& apply);
    // The same for an operation with an answer: TRUE when any manager's
    // was, every manager asked.
    BOOL AnyManager(COperationManager* pRecorder, UINT nStepId, const std::function<BOOL(CSystemManager&)>& apply);
    // Part i gets index i.
    void RenumberParts();
    // A MIDI part for the part, at its index under its id, converted from
    // it; the drum-track part's at the drum levels the score answers now.
    void AddMidiPart(CMidi& midi, CPart* pPart);
    // A step of PostProcessRecognition, through a recorder without history:
    // braced staves share their dynamics, time positions and the layout are
    // brought up to date, and every laid-out line restores its columns.
    void ShareDynamicsAndRestoreColumns();
    int GetDrumController(int nController, int nKept) const;

    // The steps of ReadZuz, in order. A step that answers FALSE has told the
    // reader why and left the score empty.
    // The 'scor' record: the listed part ids and the body.
    BOOL ReadScoreRecord(CZuzReader& reader, std::vector<int>& partIds);
    // The listed parts leave the load and become the score's parts, in list
    // order.
    void AdoptParts(CLoadedObjects& objects, const std::vector<CPart*>& partSlots);
    // Resolves the objects' references through the id map over them and
    // drops what no part owns; FALSE when a part's grid lacks listed objects.
    BOOL LinkObjects(CZuzReader& reader, CLoadedObjects& objects, const CObjectIdMap& idMap);
    // Fresh ids, then every object's own post-load work, then the removal of
    // objects left incomplete.
    void PostLoadObjects(const CScoreObjectList& objects);
    // Files of the old layout: the stems order the heads they were given in
    // page order.
    void ResortLegacyHeads(const CScoreObjectList& objects);
    // Files of the old layout: every staff drops the clefs that change
    // nothing, one progress step per part.
    void RemoveLegacyClefs(CProgressInterface* pProgress);

    CScoreDocument* m_pDocument = nullptr;
    CObjectIdCounter m_ownIdCounter;
    CInstrumentTemplateSet m_instrumentTemplates;
    CETextStyleMgr m_textStyles;
    std::array<DWORD, DEVICE_VOLUME_COUNT> m_deviceVolumesLeft;
    std::array<DWORD, DEVICE_VOLUME_COUNT> m_deviceVolumesRight;
    CAutoDrumTrack m_drumTrack;
    CPart* m_pDrumTrackPart = nullptr;
    int m_nDrumTrackPartId = 0;
    int m_nDrumPan = DEFAULT_DRUM_PAN;
    int m_nDrumVolume = DEFAULT_DRUM_VOLUME;
    // Declared before the parts so that it outlives them: their lines and
    // rows give their records back while they go.
    std::unique_ptr<CLayoutPools> m_pLayoutPools;
    std::vector<std::unique_ptr<CPart>> m_parts;
    std::vector<CLayoutPage*> m_layoutPages;
    int m_nLayoutRevision = 1;
    int m_nLayoutMode = DEFAULT_LAYOUT_MODE;
    int m_nPageArrangement = 0;
    int m_nBeatUnit = DEFAULT_BEAT_UNIT;
    int m_nDots = 0;
    int m_nBeatsPerMinute = DEFAULT_BEATS_PER_MINUTE;
    CString m_strTitle;
    CString m_strComposer;
    BYTE m_bFreshRecognition = 0;
};

} // namespace tv
