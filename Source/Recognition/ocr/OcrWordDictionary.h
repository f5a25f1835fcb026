#pragma once
// The word list of a page's language that corrects recognised text.

#include "Mac/MacMFC/String.h"
#include "Score/LyricCorrection.h"

namespace tv {

class OcrWordDictionary : public ILyricDictionary {
public:
    // Corrects a text in place, piece by piece between word ends.
    void CorrectText(CString& strText) const;
};

} // namespace tv
