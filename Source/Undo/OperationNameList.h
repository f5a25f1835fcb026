#pragma once
// The list control that shows undo and redo step names; the list box implements it.

namespace tv {

class CString;

class COperationNameList {
public:
    virtual ~COperationNameList() = default;

    virtual void ResetContent() = 0;
    // Appends a row at the end; answers its index.
    virtual int AddString(const CString& strText) = 0;
};

} // namespace tv
