#pragma once
// A score written to bytes as a file holds it, and a reader over such
// bytes from the file header on.

#include "../IO/ZuzTestBytes.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Score/Score.h"

#include <gtest/gtest.h>

namespace tv::scoretest {

inline ZuzBytes WrittenScore(const CScore& score)
{
    CZuzWriter writer("");
    EXPECT_TRUE(score.Write(writer, FALSE));
    return Written(writer);
}

// A reader over a whole document, header included.
inline CZuzReader DocumentReader(const ZuzBytes& bytes)
{
    CZuzReader reader = ReaderOver(bytes);
    reader.SetPosition(0);
    return reader;
}

} // namespace tv::scoretest
