#pragma once
// Playback styles (swing, random timing and the like) of the document, of a
// part or of a track. One style may sit in several groups; it lives while
// any group holds it.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <memory>
#include <vector>

namespace tv {

class CMidiMeasure;

class CMidiStyle {
public:
    // Kind 21 goes last in a group; any other first.
    static constexpr int KIND_LAST = 21;

    explicit CMidiStyle(int nKind) : m_nKind(nKind) {}
    virtual ~CMidiStyle() = default;

    int GetKind() const { return m_nKind; }
    // The render step, before the note groups render the measure.
    virtual void Render(CMidiMeasure* /*pMeasure*/) {}
    // Applies the style to the rendered measure.
    virtual void EndMeasure(CMidiMeasure* /*pMeasure*/) {}

private:
    int m_nKind;
};

class CMidiStylesGroup {
public:
    void AddStyle(std::shared_ptr<CMidiStyle> pStyle);
    // The first style of the kind leaves; nothing when none has it.
    void RemoveStyle(int nKind);
    void Clear();
    int GetCount() const { return static_cast<int>(m_styles.size()); }
    const CMidiStyle* GetStyle(int nIndex) const { return m_styles[static_cast<size_t>(nIndex)].get(); }
    // Every style in list order.
    void Render(CMidiMeasure* pMeasure) const;
    void EndMeasure(CMidiMeasure* pMeasure) const;

private:
    std::vector<std::shared_ptr<CMidiStyle>> m_styles;
};

} // namespace tv
