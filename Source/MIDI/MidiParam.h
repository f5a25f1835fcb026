#pragma once
// Editing parameters: one editable value of one event, one column of a row
// of the event list. The event makes it (CreateParam), it loads its value
// from the event's column text (Refresh), makes its in-place editor in the
// cell (CreateEditor), takes the user's value back from it (ReadEditor) and
// hands itself back to the event (Apply), which records the change. The
// events also format their column texts through scratch parameters.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <functional>
#include <memory>
#include <vector>

namespace tv {

class CComboBox;
class CMidiMetaKeySignature;
class CMidiNote;
class CMidiSystem;
class CMidiTimeSignature;
class CMidiTrackEvent;
class COperationManager;
class CWnd;

// How note velocities are shown: 0 as percentages, anything else as values.
constexpr UINT PROPERTY_MIDI_VELOCITY_FORMAT = 1283;

// A length from the bar on as "%d:%d:%04d" measures, beats and ticks, or
// the plain ticks when times are shown as ticks.
CString FormatMidiDuration(const CMidiSystem& bar, int nLength);

class CMidiParam {
public:
    // Written time (1) unless the caller sets another kind and refreshes.
    CMidiParam(CMidiTrackEvent* pEvent, int nColumn, const CString& strLabel);
    virtual ~CMidiParam() = default;
    CMidiParam(const CMidiParam&) = delete;
    CMidiParam& operator=(const CMidiParam&) = delete;

    CMidiTrackEvent* GetEvent() const { return m_pEvent; }
    int GetColumn() const { return m_nColumn; }
    int GetTimeKind() const { return m_nTimeKind; }
    void SetTimeKind(int nKind) { m_nTimeKind = nKind; }

    // The characters an editor takes; empty takes any.
    virtual CString GetValidChars() const { return CString(); }
    // Whether an editor lets the typed character through: any that is not
    // printable, else one of a non-empty GetValidChars.
    BOOL TakesChar(UINT nChar) const;
    virtual CString GetText() const { return CString(); }
    virtual BOOL IsValidText(const CString& strText) const = 0;
    virtual BOOL SetFromText(const CString& strText) = 0;
    virtual BOOL IsModified() const { return TRUE; }
    // The in-place editor over the cell, a child of the parent with the
    // control id, showing the value; null for a parameter without one or
    // when the window cannot be made.
    virtual std::unique_ptr<CWnd> CreateEditor(const RECT& rect, CWnd* pParent, UINT nID);
    // Takes the value from the editor; false, keeping the value, for a
    // value that cannot be taken or a control of another kind.
    virtual BOOL ReadEditor(CWnd* pControl);
    // A list editor's entries, and the entry of the current value (-1 for
    // none).
    virtual void FillList(CComboBox& combo) const;
    virtual int GetCurSelIndex() const { return -1; }
    // Hands a changed value to the event, then loads the event's value
    // again; false when nothing changed or the event refused it.
    BOOL Apply(COperationManager* pManager);
    // Loads the value from the event's column text.
    virtual void Refresh();

private:
    int m_nColumn;
    CString m_strLabel;
    CMidiTrackEvent* m_pEvent;
    int m_nTimeKind = 1;
};

class CMidiNumericParam : public CMidiParam {
public:
    CMidiNumericParam(int nValue, CMidiTrackEvent* pEvent, int nColumn, const CString& strLabel, int nRadix);

    // The sign and the digits of the radix, letters as 'a', 'A', 'b', ...
    CString GetValidChars() const override;
    CString GetText() const override;
    // Parsed as a C integer: text whose number is 0 is valid only when the
    // parse ran to its end.
    BOOL IsValidText(const CString& strText) const override;
    BOOL SetFromText(const CString& strText) override;
    BOOL IsModified() const override { return m_nValue != m_nLoadedValue; }
    // An edit.
    std::unique_ptr<CWnd> CreateEditor(const RECT& rect, CWnd* pParent, UINT nID) override;
    // A list's selected entry through ValueOfEntry, an edit's text.
    BOOL ReadEditor(CWnd* pControl) override;
    void Refresh() override;

    int GetValue() const { return m_nValue; }
    virtual BOOL IsInRange(int) const { return TRUE; }
    virtual void SetValue(int nValue) { m_nValue = nValue; }

protected:
    // The value of a list entry: the entry itself here; false for an
    // entry that gives none.
    virtual BOOL ValueOfEntry(int nIndex, int& nValue) const;
    // A list of the entries FillList gives, the current one selected; the
    // channel's is coloured.
    std::unique_ptr<CWnd> CreateListEditor(const RECT& rect, CWnd* pParent, UINT nID, BOOL bColored);
    // The value becomes the loaded one too.
    void Load(int nValue);
    // False for text that names no number; the number otherwise.
    BOOL ParseNumber(const CString& strText, int& nNumber) const;

    int m_nValue;
    int m_nLoadedValue;
    int m_nRadix;
};

class CMidiNumericBoundParam : public CMidiNumericParam {
public:
    // nPercentProperty: an application setting that shows the value as a
    // percentage of the range when it is 0; 0 for none.
    CMidiNumericBoundParam(int nValue, int nMinimum, int nMaximum, CMidiTrackEvent* pEvent, int nColumn,
                           const CString& strLabel, int nRadix, int nPercentProperty);

    CString GetText() const override;
    BOOL SetFromText(const CString& strText) override;
    BOOL IsInRange(int nValue) const override { return nValue >= m_nMinimum && nValue <= m_nMaximum; }
    void SetValue(int nValue) override;
    int GetMinimum() const { return m_nMinimum; }
    int GetMaximum() const { return m_nMaximum; }
    // Lists count from the minimum.
    int GetCurSelIndex() const override { return m_nValue - m_nMinimum; }

protected:
    void SetBounds(int nMinimum, int nMaximum);
    BOOL ValueOfEntry(int nIndex, int& nValue) const override;

private:
    BOOL IsPercentage() const;

    int m_nMinimum;
    int m_nMaximum;
    int m_nPercentProperty;
};

// A channel, or a voice (0 to 3) when the event's track has a staff.
class CMidiChannelParam : public CMidiNumericBoundParam {
public:
    CMidiChannelParam(int nValue, CMidiTrackEvent* pEvent, int nColumn, const CString& strLabel);
    BOOL IsVoice() const { return m_bIsVoice; }
    // A coloured list: " %2u" of each value + 1, in the voice's or the
    // channel's colour (as item data).
    std::unique_ptr<CWnd> CreateEditor(const RECT& rect, CWnd* pParent, UINT nID) override;
    void FillList(CComboBox& combo) const override;
    void Refresh() override;
    // The colour a value's entry is shown in.
    DWORD GetEntryColor(int nValue) const;

private:
    BYTE m_bIsVoice = 0;
};

// A key, 0 to 127.
class CMidiPitchParam : public CMidiNumericBoundParam {
public:
    CMidiPitchParam(int nValue, CMidiTrackEvent* pEvent, int nColumn, const CString& strLabel);
    // A list of the key names from 127 down to 0.
    std::unique_ptr<CWnd> CreateEditor(const RECT& rect, CWnd* pParent, UINT nID) override;
    // Only a list.
    BOOL ReadEditor(CWnd* pControl) override;
    void FillList(CComboBox& combo) const override;
    int GetCurSelIndex() const override { return 127 - m_nValue; }
    void Refresh() override;
    void SetValue(int nValue) override;

protected:
    BOOL ValueOfEntry(int nIndex, int& nValue) const override;
};

// A program, 0 to 127.
class CMidiInstrumentParam : public CMidiNumericBoundParam {
public:
    CMidiInstrumentParam(int nValue, CMidiTrackEvent* pEvent, int nColumn, const CString& strLabel);
    // A list of the program names under the document's naming scheme.
    std::unique_ptr<CWnd> CreateEditor(const RECT& rect, CWnd* pParent, UINT nID) override;
    void FillList(CComboBox& combo) const override;
    void Refresh() override;
};

// An absolute tick: the event's time of the time kind, shown and typed as
// the event's part writes positions (measure:beat:tick from 1, or plain
// ticks when times are shown as ticks).
class CMidiTimeParam : public CMidiNumericParam {
public:
    // The event's written time.
    CMidiTimeParam(CMidiTrackEvent* pEvent, int nColumn, const CString& strLabel);

    // Digits, and the colon unless times are shown as ticks.
    CString GetValidChars() const override;
    // Empty for an event of no part.
    CString GetText() const override;
    // Measure and beat above 0, tick not below; fields left out count as
    // 1, 1 and 0.
    BOOL IsValidText(const CString& strText) const override;
    // False for text that names no position or an event of no part.
    BOOL SetFromText(const CString& strText) override;
    void Refresh() override;
    // Never below 0.
    void SetValue(int nValue) override { m_nValue = nValue < 0 ? 0 : nValue; }

protected:
    CMidiTimeParam(int nValue, CMidiTrackEvent* pEvent, int nColumn, const CString& strLabel);
    // Up to three numbers "%d:%d:%d"; fields left out keep what they hold.
    static void ScanFields(const CString& strText, int& nFirst, int& nSecond, int& nThird);
};

// A note's length: its total length of the time kind, shown and typed as
// measures, beats and ticks of the bar it starts in.
class CMidiDurationParam : public CMidiTimeParam {
public:
    CMidiDurationParam(CMidiNote* pNote, int nColumn, const CString& strLabel);
    CString GetText() const override;
    // None of the three fields below 0; fields left out count as 0.
    BOOL IsValidText(const CString& strText) const override;
    // False for a note in no bar.
    BOOL SetFromText(const CString& strText) override;
    void Refresh() override;

private:
    CMidiNote* m_pNote;
};

// A key signature, -7 (seven flats) to 7 (seven sharps): "3 b", "C", "2 #".
class CMidiKeySignatureParam : public CMidiNumericBoundParam {
public:
    CMidiKeySignatureParam(CMidiMetaKeySignature* pEvent, int nColumn, const CString& strLabel);
    CString GetText() const override;
    // A list of the 15 keys, seven flats first.
    std::unique_ptr<CWnd> CreateEditor(const RECT& rect, CWnd* pParent, UINT nID) override;
    // Only a list.
    BOOL ReadEditor(CWnd* pControl) override;
    void FillList(CComboBox& combo) const override;
    void Refresh() override;
    // The text of a key, as the key column shows it.
    static CString FormatKey(int nKey);
};

// A mode: 0 "major", 1 "minor".
class CMidiTonalityParam : public CMidiNumericBoundParam {
public:
    CMidiTonalityParam(CMidiMetaKeySignature* pEvent, int nColumn, const CString& strLabel);
    CString GetText() const override;
    // A list "major", "minor".
    std::unique_ptr<CWnd> CreateEditor(const RECT& rect, CWnd* pParent, UINT nID) override;
    void FillList(CComboBox& combo) const override;
    void Refresh() override;
    static CString FormatMode(int nMode);
};

// The numerator of a time-signature event's meter, 1 to 32.
class CMidiMetrumNumerator : public CMidiNumericBoundParam {
public:
    CMidiMetrumNumerator(CMidiTimeSignature* pEvent, int nColumn, const CString& strLabel);
    // A list of the numbers of the range.
    std::unique_ptr<CWnd> CreateEditor(const RECT& rect, CWnd* pParent, UINT nID) override;
    void FillList(CComboBox& combo) const override;
    void Refresh() override;
};

// The denominator of a time-signature event's meter, 1 to 64.
class CMidiMetrumDenominator : public CMidiNumericBoundParam {
public:
    CMidiMetrumDenominator(CMidiTimeSignature* pEvent, int nColumn, const CString& strLabel);
    // A list of the powers of two up to the maximum; the entry of the value,
    // none for a value that is no listed power.
    std::unique_ptr<CWnd> CreateEditor(const RECT& rect, CWnd* pParent, UINT nID) override;
    // Only a list.
    BOOL ReadEditor(CWnd* pControl) override;
    void FillList(CComboBox& combo) const override;
    int GetCurSelIndex() const override;
    void Refresh() override;

protected:
    BOOL ValueOfEntry(int nIndex, int& nValue) const override;
};

// A text, cut to a length limit when there is one (-1: none).
class CMidiStringParam : public CMidiParam {
public:
    CMidiStringParam(const CString& strText, CMidiTrackEvent* pEvent, int nColumn, const CString& strLabel,
                     int nMaxLength);
    CString GetText() const override { return m_strText; }
    BOOL IsValidText(const CString& /*strText*/) const override { return TRUE; }
    BOOL SetFromText(const CString& strText) override;
    BOOL IsModified() const override { return m_strText != m_strLoadedText; }
    // An edit; only an edit is read.
    std::unique_ptr<CWnd> CreateEditor(const RECT& rect, CWnd* pParent, UINT nID) override;
    BOOL ReadEditor(CWnd* pControl) override;
    void Refresh() override;

private:
    CString m_strText;
    CString m_strLoadedText;
    int m_nMaxLength;
};

// Bytes as hexadecimal pairs: "00 7F 41 ".
class CMidiHexDataParam : public CMidiParam {
public:
    CMidiHexDataParam(const std::vector<BYTE>& bytes, CMidiTrackEvent* pEvent, int nColumn, const CString& strLabel);
    // Upper-case hexadecimal digits and the space.
    CString GetValidChars() const override { return "0123456789ABCDEF "; }
    CString GetText() const override { return FormatBytes(m_bytes); }
    // Upper-case hexadecimal digits and spaces only, and no token of more
    // than two digits: each token must make one byte.
    BOOL IsValidText(const CString& strText) const override;
    BOOL SetFromText(const CString& strText) override;
    BOOL IsModified() const override { return m_bytes != m_loadedBytes; }
    // An edit; only an edit is read.
    std::unique_ptr<CWnd> CreateEditor(const RECT& rect, CWnd* pParent, UINT nID) override;
    BOOL ReadEditor(CWnd* pControl) override;
    void Refresh() override;
    const std::vector<BYTE>& GetBytes() const { return m_bytes; }
    // Each byte as two upper-case digits and a space.
    static CString FormatBytes(const std::vector<BYTE>& bytes);
    // The bytes of a data column's parameter handed to the change in an
    // undo step of its own (44149); false, changing nothing, for a
    // parameter of another kind.
    static BOOL ApplyInStep(COperationManager* pManager, CMidiParam* pParam,
                            const std::function<void(const std::vector<BYTE>&)>& change);

private:
    std::vector<BYTE> m_bytes;
    std::vector<BYTE> m_loadedBytes;
};

} // namespace tv
