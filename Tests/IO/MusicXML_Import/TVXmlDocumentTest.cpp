/*
 * Checks CTVXmlDocument by writing small XML texts to a temporary folder, loading them and
 * inspecting the element tree, the error text and the node count. The fixture owns the folder, and
 * its helper turns a text into a path that LoadFile can open. A parse that fails midway can leave
 * a partial tree behind, whereas a file that cannot be opened leaves no root.
 */
#include "IO/MusicXML_Import/TVXmlDocument.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace tv {
namespace {

class TVXmlDocumentTest : public testing::Test {
protected:
    // A second call with the same name replaces the file. The local QFile closes it on return, so
    // the text is complete on disk before the caller loads it.
    CString Write(const std::string& text, const char* lpszName = "file.xml")
    {
        const QString path = m_dir.filePath(lpszName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return CString(path.toUtf8().constData());
    }

    QTemporaryDir m_dir;
};

TEST_F(TVXmlDocumentTest, EmptyMissingAndMalformedFilesFailWithTheirCause)
{
    struct Case {
        const char* lpszText;
        const char* lpszError;
    };
    const Case cases[] = {
        {"", "malformed XML at line 1: no element found"},
        {"<a><b>1</b>\n<c></a>", "malformed XML at line 2: mismatched tag"},
        {"<a>\n<b>cut", "malformed XML at line 2: no element found"},
    };
    for (const Case& c : cases) {
        CTVXmlDocument document;
        EXPECT_FALSE(document.LoadFile(Write(c.lpszText))) << c.lpszText;
        EXPECT_STREQ(document.GetErrorText().GetString(), c.lpszError);
    }
    CTVXmlDocument missing;
    EXPECT_FALSE(missing.LoadFile(CString(m_dir.filePath("none.xml").toUtf8().constData())));
    EXPECT_EQ(missing.GetRoot(), nullptr);
    EXPECT_STREQ(missing.GetErrorText().GetString(), "the file cannot be opened");
}

TEST_F(TVXmlDocumentTest, TreeKeepsOrderLinksAndUntrimmedText)
{
    CTVXmlDocument document;
    ASSERT_TRUE(document.LoadFile(Write("<a z=\"1\" y=\"2\" x=\"3\">\n  <b>1</b>\n  <c/>\n</a>")));
    const CTVXmlElement* pRoot = document.GetRoot();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->GetName(), "a");
    EXPECT_EQ(pRoot->GetText(), "\n  \n  \n");
    EXPECT_EQ(pRoot->GetChildCount(), 2);
    const CTVXmlElement* pB = pRoot->GetFirstChild();
    const CTVXmlElement* pC = pRoot->GetLastChild();
    EXPECT_EQ(pB->GetText(), "1");
    EXPECT_EQ(pB->GetNextSibling(), pC);
    EXPECT_EQ(pC->GetPreviousSibling(), pB);
    EXPECT_EQ(pC->GetParent(), pRoot);
    EXPECT_EQ(pC->GetNextSibling(), nullptr);
    std::string order;
    for (const CTVXmlAttribute* p = pRoot->GetFirstAttribute(); p != nullptr; p = p->GetNext())
        order += std::string(p->GetName().GetString()) + p->GetValue().GetString();
    EXPECT_EQ(order, "z1y2x3");
    CString strValue = "kept";
    EXPECT_TRUE(pRoot->GetAttribute("y", strValue));
    EXPECT_EQ(strValue, "2");
    strValue = "kept";
    EXPECT_FALSE(pRoot->GetAttribute("Y", strValue));
    EXPECT_EQ(strValue, "kept");
    // Three elements (a, b, c) and three attributes (z, y, x) make six.
    EXPECT_EQ(document.GetNodeCount(), 6);
}

TEST_F(TVXmlDocumentTest, EntitiesReferencesAndCdataArriveReplaced)
{
    CTVXmlDocument document;
    ASSERT_TRUE(document.LoadFile(Write("<a v=\"&lt;&#65;&amp;&quot;\">&gt;&#x42;&apos;<![CDATA[<c>&amp;]]></a>")));
    CString strValue;
    EXPECT_TRUE(document.GetRoot()->GetAttribute("v", strValue));
    EXPECT_EQ(strValue, "<A&\"");
    // Inside CDATA nothing is replaced, so the entity there stays five characters long, while the
    // same one in the attribute became a single character.
    EXPECT_EQ(document.GetRoot()->GetText(), ">B'<c>&amp;");
}

TEST_F(TVXmlDocumentTest, FilesOfWholeBlocksEndWithAnEmptyFinalCall)
{
    for (const size_t nSize : {1024u, 2048u, 1023u, 1025u}) {
        std::string text = "<a>";
        // The two tags take 7 bytes, so a size of 1024 leaves 1017 letters, and all of them must
        // arrive.
        text += std::string(nSize - 7, 'x');
        text += "</a>";
        ASSERT_EQ(text.size(), nSize);
        CTVXmlDocument document;
        EXPECT_TRUE(document.LoadFile(Write(text))) << nSize;
        EXPECT_EQ(document.GetRoot()->GetText().GetLength(), static_cast<int>(nSize - 7));
    }
}

TEST_F(TVXmlDocumentTest, NoDtdOrExternalEntityIsEverRead)
{
    // Read, this DTD would be a syntax error and the entity's text would
    // appear in the element.
    Write("<!ELEMENT broken", "outside.dtd");
    Write("SECRET", "secret.txt");
    CTVXmlDocument withDtd;
    EXPECT_TRUE(withDtd.LoadFile(Write("<!DOCTYPE a SYSTEM \"outside.dtd\"><a>1</a>")));
    EXPECT_EQ(withDtd.GetRoot()->GetText(), "1");
    CTVXmlDocument withEntity;
    withEntity.LoadFile(Write("<!DOCTYPE a [<!ENTITY e SYSTEM \"secret.txt\">]><a>x&e;y</a>"));
    ASSERT_NE(withEntity.GetRoot(), nullptr);
    EXPECT_EQ(std::string(withEntity.GetRoot()->GetText().GetString()).find("SECRET"), std::string::npos);
}

TEST_F(TVXmlDocumentTest, HostileTextsEndCleanly)
{
    // An entity-expansion bomb is stopped by the parser's amplification limit.
    std::string bomb = "<!DOCTYPE a [<!ENTITY e0 \"xxxxxxxxxx\">";
    // Level 0 holds 10 letters and each level names the one below ten times, so e9 would expand to
    // 10^10 letters.
    for (int i = 1; i < 10; ++i)
        bomb += "<!ENTITY e" + std::to_string(i) + " \"" + std::string() + [&] {
            std::string s;
            for (int k = 0; k < 10; ++k)
                s += "&e" + std::to_string(i - 1) + ";";
            return s;
        }() + "\">";
    bomb += "]><a>&e9;</a>";
    CTVXmlDocument bombDocument;
    EXPECT_FALSE(bombDocument.LoadFile(Write(bomb)));
    EXPECT_NE(std::string(bombDocument.GetErrorText().GetString()).find("malformed XML"), std::string::npos);

    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "<n>";
    CTVXmlDocument cut;
    EXPECT_FALSE(cut.LoadFile(Write(nested)));
    // The failed load keeps what it had built: one node for each start tag read.
    EXPECT_EQ(cut.GetNodeCount(), 100000);
    for (int i = 0; i < 100000; ++i)
        nested += "</n>";
    // With the end tags added the same text is well formed. The tree is 100000 levels deep, so
    // loading or destroying it by one recursive call per level could exhaust the stack.
    CTVXmlDocument deep;
    EXPECT_TRUE(deep.LoadFile(Write(nested)));
}

} // namespace
} // namespace tv
