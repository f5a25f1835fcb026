#pragma once
// Meta events (status 0xFF): one class per kind of meta type, each keeping
// its values in its own fields and giving them as the data bytes a file
// holds (GetData, SetData).

#include "MIDI/MidiTrackEvent.h"

#include <vector>

namespace tv {

class CMidiInstrument;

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

    // With undo; the values go first as a change to themselves, so that
    // undoing the deletion brings them back.
    void Delete(COperationManager* pManager) override;

    // The values as the data bytes of a file, and back.
    virtual std::vector<BYTE> GetData() const = 0;
    virtual void SetData(const std::vector<BYTE>& data) = 0;
    // The text coding of text meta events: the bytes unconverted.
    static std::vector<BYTE> EncodeText(const CString& strText);
    static CString DecodeText(const std::vector<BYTE>& data);

protected:
    CMidiMetaEvent(int nId, int nType) : CMidiTrackEvent(nId, statusMeta), m_nType(nType) {}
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

    std::vector<BYTE> GetData() const override { return m_data; }
    void SetData(const std::vector<BYTE>& data) override { m_data = data; }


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

    int GetByteCount() const { return m_nByteCount; }
    DWORD GetValue() const { return m_dwValue; }
    void SetValue(DWORD dwValue) { m_dwValue = dwValue; }
    std::vector<BYTE> GetData() const override;
    void SetData(const std::vector<BYTE>& data) override;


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

    TSmpteOffset GetOffset() const;
    void SetOffset(const TSmpteOffset& offset);
    std::vector<BYTE> GetData() const override;
    void SetData(const std::vector<BYTE>& data) override;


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

    CString GetString() const { return m_strText; }
    void SetString(const CString& strText) { m_strText = strText; }
    CString GetText() const override { return m_strText; }
    std::vector<BYTE> GetData() const override { return EncodeText(m_strText); }
    void SetData(const std::vector<BYTE>& data) override { m_strText = DecodeText(data); }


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
};

// An instrument's name; the instrument it names belongs to the document.
class CMidiInstrumentNameText : public CMidiMetaText {
public:
    explicit CMidiInstrumentNameText(int nId) : CMidiMetaText(nId, META_INSTRUMENT_NAME) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return IsMetaOf(event, {META_INSTRUMENT_NAME}); }

    CMidiInstrument* GetInstrument() const override { return m_pInstrument; }
    void SetInstrument(CMidiInstrument* pInstrument) { m_pInstrument = pInstrument; }
    // The id of the named instrument, 0 for none.
    int GetInstrumentId() const;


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

// The lyric of a vertical event: the syllable of its first lyric line, at
// the event's time.
class CMidiLyricText : public CMidiMetaText {
public:
    explicit CMidiLyricText(int nId) : CMidiMetaText(nId, META_LYRIC) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return IsMetaOf(event, {META_LYRIC}); }

    void SetText(const CString& strText) { SetString(strText); }
};

// The meter event of a bar: the meter itself lives in the bar.
class CMidiTimeSignature : public CMidiMetaEvent {
public:
    explicit CMidiTimeSignature(int nId) : CMidiMetaEvent(nId, META_TIME_SIGNATURE) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return IsMetaOf(event, {META_TIME_SIGNATURE}); }

    // Numerator, the denominator's power of two, clocks and 32nds of the
    // bar's meter (4/4, 120, 8 outside a bar).
    std::vector<BYTE> GetData() const override;
    // Four bytes set the meter of the event's bar; others change nothing.
    void SetData(const std::vector<BYTE>& data) override;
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

    int GetKey() const { return m_nKey; }
    int GetMode() const { return m_nMode; }
    // Clamped to -7..7 and 0..1.
    void SetKey(int nKey);
    void SetMode(int nMode);
    TMidiKey GetKeyAndMode() const { return {m_nKey, m_nMode}; }
    void SetKeyAndMode(const TMidiKey& key);
    std::vector<BYTE> GetData() const override;
    void SetData(const std::vector<BYTE>& data) override;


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

    std::vector<BYTE> GetData() const override { return {}; }
    void SetData(const std::vector<BYTE>& /*data*/) override {}
    // The track whose end this is, kept while the event lives.
    void SetOwnerTrack(CMidiTrack* pTrack) { m_pOwnerTrack = pTrack; }

private:
    CMidiTrack* m_pOwnerTrack = nullptr;
};

} // namespace tv
