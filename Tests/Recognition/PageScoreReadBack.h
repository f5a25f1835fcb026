#pragma once
// A page score written as ZUZ and read back into another score.

#include "IO/ZuzReader.h"
#include "../IO/ZuzTestBytes.h"
#include "IO/ZuzWriter.h"
#include "../Score/SettingsDocument.h"
#include "Score/Score.h"

#include <gtest/gtest.h>

namespace tv::test {

// Reads the score's ZUZ bytes into loaded, whose document the caller set;
// a score that does not write or read fails the test.
inline void ReadPageScoreBack(CScore& score, CScore& loaded)
{
    CZuzWriter writer("");
    ASSERT_TRUE(score.Write(writer, FALSE));
    const ZuzBytes bytes = Written(writer);
    CZuzReader reader = ReaderOver(bytes);
    reader.SetPosition(0);
    ASSERT_TRUE(reader.ReadHeader());
    ASSERT_TRUE(loaded.ReadZuz(nullptr, reader)) << reader.GetFailure().Describe();
}

// A page score read back into a score of a document of its own.
class ReadBackScore {
public:
    explicit ReadBackScore(CScore& source) : m_document(1)
    {
        m_score.SetDocument(&m_document);
        ReadPageScoreBack(source, m_score);
    }

    CScore& Score() { return m_score; }

private:
    scoretest::FirstBarDocument m_document;
    CScore m_score;
};

} // namespace tv::test
