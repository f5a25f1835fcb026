#pragma once
// Meta events (status 0xFF): one class per kind of meta type, each keeping
// its values in its own fields and giving them as the data bytes a file
// holds (GetData, SetData).

#include "MIDI/MidiTrackEvent.h"
#include "Score/VerticalEventChunk.h"

#include <array>
#include <vector>

namespace tv {

class CMetaEvChunk;
class CMidiInstrument;
struct CMidiMeter;

class CMidiMetaEvent : public CMidiTrackEvent {
public:
    static constexpr int META_SEQUENCE_NUMBER = 0x00;
    static constexpr int META_TEXT = 0x01;
    static constexpr int META_COPYRIGHT = 0x02;
    static constexpr int META_TRACK_NAME = 0x03;
    static constexpr int META_INSTRUMENT_NAME = 0x04;
    static constexpr int META_LYRIC = 0x05;
    static constexpr int META_CHANNEL_PREFIX = 0x20;
    static constexpr int META_PORT_PREFIX = 0x21;
    static constexpr int META_SMPTE_OFFSET = 0x54;
    static constexpr int META_TIME_SIGNATURE = 0x58;
    static constexpr int META_KEY_SIGNATURE = 0x59;

    static BOOL Matches(const CMidiTrackEvent& event) { return event.GetStatus() == statusMeta; }

    int GetNumber() const override { return m_nType; }
    int GetMetaType() const { return m_nType; }
    // Meta events send nothing to the ports.
    int GetMessageCount() const override { return 0; }
    DWORD GetMessage(int /*nIndex*/) const override { return 0; }
    // FF, the type, the length of the data and the data.
    BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const override;
    // Columns: the type's name, the time and, from column 5, the values.
    CString GetColumnName(int nColumn) const override;
    CString GetColumnText(int nColumn, int nKind) const override;

    // With undo; the values go first as a change to themselves, so that
    // undoing the deletion brings them back. An event of a score meta
    // chunk goes with its chunk.
    void Delete(COperationManager* pManager) override;

    // The data of a file event of nLength bytes, the cursor on the first;
    // false for data the kind cannot take. A length is checked against the
    // bytes left before anything is allocated.
    virtual BOOL ReadData(int nLength, CMidiByteBuffer& buffer) = 0;
    // The values as the data bytes of a file, and back (through ReadData).
    virtual std::vector<BYTE> GetData() const = 0;
    virtual void SetData(const std::vector<BYTE>& data);

    // The score meta chunk the event mirrors, null for none; the chunk
    // takes the event's data (with undo).
    CMetaEvChunk* GetMetaChunk() const;
    void UpdateMetaChunk(COperationManager* pManager);
    // A score meta chunk of the type with the bytes at the offset of the
    // measure's score measure, in a step of its own; its MIDI partner,
    // null without a score measure or partner.
    static CMidiMetaEvent* InsertThroughScore(COperationManager* pManager, int nType, CMidiMeasure* pMeasure,
                                              int nOffset, const std::vector<BYTE>& data);
    // Whether the measure's bar follows a score system and the measure a
    // score measure.
    static BOOL FollowsScore(const CMidiMeasure* pMeasure);
    // The text coding of text meta events: the bytes unconverted.
    static std::vector<BYTE> EncodeText(const CString& strText);
    static CString DecodeText(const std::vector<BYTE>& data);

protected:
    CMidiMetaEvent(int nId, int nType) : CMidiTrackEvent(nId, statusMeta), m_nType(nType) {}
    // Offsets of this event on a clone.
    void CopyBaseTo(CMidiMetaEvent& clone) const { clone.SetOffsets(GetPlayedOffset(), GetWrittenOffset()); }
    // Steps 2 to 5 of an insertion in the caller's open step: the repeat
    // flag of the score measure cleared (bNewContent), a new empty event
    // of the type, the end of track updated (bNewContent). Answers the
    // event found by its id, null when none was made.
    static CMidiMetaEvent* InsertEmpty(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset, int nType,
                                       BOOL bNewContent = TRUE);
    // A value column's text; the base's for the others.
    static CString FormatNumber(int nValue);
    // Records a change of every value of the kind to its present value.
    virtual void RecordValues(COperationManager& /*manager*/) {}
    // Whether an event is a meta event of one of the types.
    static BOOL IsMetaOf(const CMidiTrackEvent& event, std::initializer_list<int> types);

private:
    int m_nType;
};

// A meta event of a type without a class of its own: its bytes as they are.
class CMidiMetaData : public CMidiMetaEvent {
public:
    CMidiMetaData(int nId, int nType) : CMidiMetaEvent(nId, nType) {}
    // Every type the other classes leave.
    static BOOL Matches(const CMidiTrackEvent& event);

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    std::vector<BYTE> GetData() const override { return m_data; }
    void SetData(const std::vector<BYTE>& data) override { SetBytes(data); }
    void SetBytes(const std::vector<BYTE>& data) { m_data = data; }
    BOOL ReadData(int nLength, CMidiByteBuffer& buffer) override;
    CString GetColumnText(int nColumn, int nKind) const override;
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;

    // Nothing for equal bytes; in the caller's step.
    void ChangeData(COperationManager* pManager, const std::vector<BYTE>& data);
    static CMidiMetaData* Insert(COperationManager* pManager, int nType, CMidiMeasure* pMeasure, int nOffset,
                                 const std::vector<BYTE>& data);

protected:
    void RecordValues(COperationManager& manager) override;

private:
    std::vector<BYTE> m_data;
};

// The sequence number and the channel and port prefixes: a number of one
// to four bytes, most significant first.
class CMidiMetaNumber : public CMidiMetaEvent {
public:
    // A byte count of 0 or less takes the type's: 2 for the sequence
    // number, 1 for the prefixes, 4 for any other type.
    CMidiMetaNumber(int nId, int nByteCount, int nType);
    static BOOL Matches(const CMidiTrackEvent& event)
    {
        return IsMetaOf(event, {META_SEQUENCE_NUMBER, META_CHANNEL_PREFIX, META_PORT_PREFIX});
    }

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    int GetByteCount() const { return m_nByteCount; }
    DWORD GetValue() const { return m_dwValue; }
    void SetValue(DWORD dwValue) { m_dwValue = dwValue; }
    std::vector<BYTE> GetData() const override;
    BOOL ReadData(int nLength, CMidiByteBuffer& buffer) override;
    CString GetColumnText(int nColumn, int nKind) const override;
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;

    // Nothing for an equal value; in the caller's step.
    void ChangeValue(COperationManager* pManager, DWORD dwValue);
    static CMidiMetaNumber* Insert(COperationManager* pManager, int nType, CMidiMeasure* pMeasure, int nOffset,
                                   DWORD dwValue);

protected:
    void RecordValues(COperationManager& manager) override;

private:
    int m_nByteCount;
    DWORD m_dwValue = 0;
};

// The SMPTE time at which the track starts: hours, minutes, seconds and
// frames in one word (hours in the top byte), and the fractional frames.
struct TSmpteOffset {
    DWORD dwTime = 0;
    BYTE nFraction = 0;
    bool operator==(const TSmpteOffset&) const = default;
};

class CMidiMetaSMPTE : public CMidiMetaEvent {
public:
    explicit CMidiMetaSMPTE(int nId) : CMidiMetaEvent(nId, META_SMPTE_OFFSET) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return IsMetaOf(event, {META_SMPTE_OFFSET}); }

    // Hours, minutes, seconds, frames and fractional frames.
    using Bytes = std::array<BYTE, 5>;

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    TSmpteOffset GetOffset() const;
    void SetOffset(const TSmpteOffset& offset);
    Bytes GetBytes() const { return {m_nHours, m_nMinutes, m_nSeconds, m_nFrames, m_nFraction}; }
    void SetBytes(const Bytes& bytes);
    std::vector<BYTE> GetData() const override;
    BOOL ReadData(int nLength, CMidiByteBuffer& buffer) override;
    int GetColumnCount() const override { return 10; }
    CString GetColumnName(int nColumn) const override;
    CString GetColumnText(int nColumn, int nKind) const override;
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;

    // Nothing when all five bytes are equal; in the caller's step.
    void ChangeOffset(COperationManager* pManager, const Bytes& bytes);
    static CMidiMetaSMPTE* Insert(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset, const Bytes& bytes);

protected:
    void RecordValues(COperationManager& manager) override;

private:
    BYTE m_nHours = 0;
    BYTE m_nMinutes = 0;
    BYTE m_nSeconds = 0;
    BYTE m_nFrames = 0;
    BYTE m_nFraction = 0;
};

// The text types: plain text, marker, cue point, program and device name,
// and the classes below; the text as the file's bytes.
class CMidiMetaText : public CMidiMetaEvent {
public:
    CMidiMetaText(int nId, int nType) : CMidiMetaEvent(nId, nType) {}
    static BOOL Matches(const CMidiTrackEvent& event);

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    CString GetText() const override { return GetString(); }
    std::vector<BYTE> GetData() const override { return EncodeText(GetString()); }
    // The bytes as they are; the empty text when fewer remain.
    BOOL ReadData(int nLength, CMidiByteBuffer& buffer) override;
    CString GetColumnText(int nColumn, int nKind) const override;
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;

    virtual CString GetString() const { return m_strText; }
    // No undo.
    virtual void SetString(const CString& strText) { m_strText = strText; }
    // Records the text, also an equal one; in the caller's step.
    virtual void ChangeString(COperationManager* pManager, const CString& strText);
    static CMidiMetaText* Insert(COperationManager* pManager, int nType, CMidiMeasure* pMeasure, int nOffset,
                                 const CString& strText);
    // The stored text alone, whatever the kind shows.
    const CString& GetOwnText() const { return m_strText; }

protected:

    void RecordValues(COperationManager& manager) override;

private:
    CString m_strText;
};

class CMidiCopyrightText : public CMidiMetaText {
public:
    explicit CMidiCopyrightText(int nId) : CMidiMetaText(nId, META_COPYRIGHT) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return IsMetaOf(event, {META_COPYRIGHT}); }
};

class CMidiTrackNameText : public CMidiMetaText {
public:
    explicit CMidiTrackNameText(int nId) : CMidiMetaText(nId, META_TRACK_NAME) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return IsMetaOf(event, {META_TRACK_NAME}); }

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    // The track's name when the track has a staff.
    CString GetString() const override;
    // The track takes the text as its name unless it has no staff and an
    // earlier track-name event names it.
    void SetString(const CString& strText) override;
    // The staff's name and abbreviation go first when there is a staff.
    void ChangeString(COperationManager* pManager, const CString& strText) override;
    // The track reads its name again from its first track-name event.
    BOOL Attach(CMidiMeasure* pMeasure) override;
    std::unique_ptr<CMidiTrackEvent> Detach(CMidiMeasure* pMeasure, BOOL bDelete) override;
};

// An instrument's name; the instrument it names belongs to the document.
class CMidiInstrumentNameText : public CMidiMetaText {
public:
    explicit CMidiInstrumentNameText(int nId) : CMidiMetaText(nId, META_INSTRUMENT_NAME) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return IsMetaOf(event, {META_INSTRUMENT_NAME}); }

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    CMidiInstrument* GetInstrument() const override { return m_pInstrument; }
    void SetInstrument(CMidiInstrument* pInstrument) { m_pInstrument = pInstrument; }
    // The id of the named instrument, 0 for none.
    int GetInstrumentId() const;
    // The instrument's name when there is an instrument.
    CString GetString() const override;
    // The instrument takes the name too.
    void SetString(const CString& strText) override;
    // A channel prefix of the instrument's channel goes first.
    BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const override;
    void Delete(COperationManager* pManager) override;
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;
    // Always the MIDI path; in a step of its own.
    static CMidiInstrumentNameText* Insert(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset,
                                           CMidiInstrument* pInstrument);

protected:
    void RecordValues(COperationManager& manager) override;

private:
    // The direct path of the instrument-name atom: the document's
    // instrument of the id (none for 0); false, changing nothing, when the
    // document has no instrument of that id.
    friend struct CMidiValueAtoms;
    bool SetInstrumentById(int nId);

    CMidiInstrument* m_pInstrument = nullptr;
};

// A syllable of a lyric event for the karaoke view: the syllable, its
// offset in the bar and its length in ticks.
struct CMidiLyricItem {
    tagLyric syllable;
    int nOffset = 0;
    int nLength = 0;
};

// The lyric of a vertical event: the syllable of its first lyric line, at
// the event's time.
class CMidiLyricText : public CMidiMetaText {
public:
    explicit CMidiLyricText(int nId) : CMidiMetaText(nId, META_LYRIC) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return IsMetaOf(event, {META_LYRIC}); }

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    void SetText(const CString& strText) { SetString(strText); }
    // The score vertical event the lyric stands for, null for none.
    CVerticalEventChunk* GetVerticalEvent() const;
    // The syllable for the karaoke view, its offset and length.
    CMidiLyricItem GetSyllable() const;
    // The syllable a text makes: the separator is its last character ('-'
    // unless a space), taken off unless the text has one character; an
    // empty text gives "_" with a space.
    static tagLyric MakeSyllable(const CString& strText, BOOL bWholeText);
    // With a vertical event only the score's lyric changes.
    void ChangeString(COperationManager* pManager, const CString& strText) override;
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;
    // Through the score when the measure has a score measure.
    static CMidiLyricText* Insert(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset,
                                  const CString& strText);
    // The MIDI path alone.
    static CMidiLyricText* InsertEvent(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset,
                                       const CString& strText);
};

// The meter event of a bar: the meter itself lives in the bar.
class CMidiTimeSignature : public CMidiMetaEvent {
public:
    explicit CMidiTimeSignature(int nId) : CMidiMetaEvent(nId, META_TIME_SIGNATURE) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return IsMetaOf(event, {META_TIME_SIGNATURE}); }
    // Whether a file's numerator and power of two of the denominator give
    // a bar a length: at least one beat, of a denominator of one byte.
    static bool IsUsableFileMeter(BYTE nNumerator, BYTE nPower) { return nNumerator > 0 && nPower <= 7; }

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    // The bar's meter; 4/4, 120, 8 outside a bar.
    CMidiMeter GetMeter() const;
    // The power of two of a denominator, the one below for no power.
    static int GetDenominatorPower(int nDenominator);
    // Always at the bar's start.
    BOOL SetPlayedOffset(int nOffset) override;
    BOOL SetWrittenOffset(int nOffset) override;
    int GetMessageCount() const override { return 1; }
    // 0x93, numerator, power of the denominator; below 0 the word of the
    // time signature before it.
    DWORD GetMessage(int nIndex) const override;
    // Numerator, the denominator's power of two, clocks and 32nds.
    std::vector<BYTE> GetData() const override;
    // Sets the meter of the event's bar; false for a meter that is no
    // usable file meter.
    BOOL ReadData(int nLength, CMidiByteBuffer& buffer) override;
    int GetColumnCount() const override { return 9; }
    CString GetColumnName(int nColumn) const override;
    CString GetColumnText(int nColumn, int nKind) const override;
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;
    void Delete(COperationManager* pManager) override;
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;

    // The bar's meter, through the score system when the bar follows one;
    // in the caller's step.
    void ChangeMeter(COperationManager* pManager, const CMidiMeter& meter);
    // At the start of the bar's first measure; in a step of its own.
    static CMidiTimeSignature* Insert(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset,
                                      const CMidiMeter& meter);
};

// Sharps (above 0) or flats (below 0) and the mode (0 major, 1 minor).
struct TMidiKey {
    int nKey = 0;
    int nMode = 0;
    bool operator==(const TMidiKey&) const = default;
};

class CMidiMetaKeySignature : public CMidiMetaEvent {
public:
    explicit CMidiMetaKeySignature(int nId) : CMidiMetaEvent(nId, META_KEY_SIGNATURE) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return IsMetaOf(event, {META_KEY_SIGNATURE}); }

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    int GetKey() const { return m_nKey; }
    int GetMode() const { return m_nMode; }
    // Clamped to -7..7 and 0..1.
    void SetKey(int nKey);
    void SetMode(int nMode);
    TMidiKey GetKeyAndMode() const { return {m_nKey, m_nMode}; }
    void SetKeyAndMode(const TMidiKey& key);
    std::vector<BYTE> GetData() const override;
    // Key and mode, clamped.
    BOOL ReadData(int nLength, CMidiByteBuffer& buffer) override;
    int GetColumnCount() const override { return 7; }
    CString GetColumnName(int nColumn) const override;
    CString GetColumnText(int nColumn, int nKind) const override;
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;
    void Delete(COperationManager* pManager) override;
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;

    // The score measure takes the key too when there is one; in the
    // caller's step.
    void ChangeKey(COperationManager* pManager, int nKey, int nMode);
    void ChangeMode(COperationManager* pManager, int nMode);
    static CMidiMetaKeySignature* Insert(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset, int nKey,
                                         int nMode);
    // The score's key-signature kind of a key: flats up to 0, sharps above.
    static int ScoreKind(int nKey);


protected:
    void RecordValues(COperationManager& manager) override;

private:
    int m_nKey = 0;
    int m_nMode = 0;
};

// The end of a track; its track forgets it when it goes.
class CMidiMetaEOT : public CMidiMetaEvent {
public:
    explicit CMidiMetaEOT(int nId) : CMidiMetaEvent(nId, META_END_OF_TRACK) {}
    ~CMidiMetaEOT() override;
    static BOOL Matches(const CMidiTrackEvent& event) { return IsMetaOf(event, {META_END_OF_TRACK}); }

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    std::vector<BYTE> GetData() const override { return {}; }
    BOOL ReadData(int /*nLength*/, CMidiByteBuffer& /*buffer*/) override { return TRUE; }
    // Records the move alone, a tick at a bar's end staying in that bar.
    void SetTime(COperationManager* pManager, int nTick) override;
    // The deletion alone, in the caller's step.
    void Delete(COperationManager* pManager) override;
    // In a step of its own; no repeat flag and no end-of-track update.
    static CMidiMetaEOT* Insert(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset);
    // The track whose end this is, kept while the event lives.
    void SetOwnerTrack(CMidiTrack* pTrack) { m_pOwnerTrack = pTrack; }

private:
    CMidiTrack* m_pOwnerTrack = nullptr;
};

} // namespace tv
