#pragma once
// What the score view asks of the splitter that holds a score window's two
// panes: which of them show. Both panes always exist; a pane that does not
// show has no room. The score window's splitter implements it.

namespace tv {

class IScorePaneSplitter {
public:
    virtual ~IScorePaneSplitter() = default;

    virtual void ShowBothPanes() = 0;
    virtual void ShowImagePaneOnly() = 0;
    virtual void ShowScorePaneOnly() = 0;
    // The first pane's extent along the split (width side by side, height
    // stacked); setting it gives the second pane the rest.
    virtual int GetFirstPaneSize() const = 0;
    virtual void SetFirstPaneSize(int nSize) = 0;
    // Both panes have room.
    virtual bool ShowsBothPanes() const { return false; }
};

} // namespace tv
