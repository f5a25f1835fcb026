/*
 * Checks the exact bytes that CXmlTextWriter puts in its memory buffer, and the file saved from
 * it. Most tests drive a fresh writer through a short run of calls and compare the whole buffer
 * with a literal, so line breaks, tabs and escapes all count. Elements nest: BeginElement opens
 * one, and EndElement or an empty element's closing lowers the depth again. Number formatting goes
 * through one shared helper, so the same calls can be repeated under another locale.
 */
#include "Mac/MacMFC/XmlTextWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <string>

namespace tv {
namespace {

// Takes the length from the writer instead of looking for a terminator, so a zero byte in the
// buffer would show up in a comparison.
std::string Text(const CXmlTextWriter& writer)
{
    return std::string(writer.GetText(), static_cast<size_t>(writer.GetLength()));
}

TEST(XmlTextWriter, StartsEmptyWithRoomFor10240Bytes)
{
    const CXmlTextWriter writer;
    EXPECT_EQ(writer.GetLength(), 0);
    EXPECT_EQ(writer.GetCapacity(), 10240);
    EXPECT_EQ(writer.GetDepth(), 0);
}

TEST(XmlTextWriter, DocumentFrameHasEmptyThirdLineAndNoTrailingLineBreak)
{
    CXmlTextWriter writer;
    writer.WriteDeclaration(false);
    writer.WriteDocType("root");
    writer.BeginElement("root", false, true);
    writer.WriteAttribute("a", "1");
    writer.CloseStartTag();
    writer.EndElement();
    // The empty third line arises because the document type ends with a line break and
    // BeginElement writes another before its tag.
    EXPECT_EQ(Text(writer),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
              "<!DOCTYPE root>\r\n"
              "\r\n<root a=\"1\"></root>");
    EXPECT_EQ(writer.GetDepth(), 0);

    CXmlTextWriter standalone;
    standalone.WriteDeclaration(true);
    EXPECT_EQ(Text(standalone), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
}

TEST(XmlTextWriter, SeparatorCommentIs72Bytes)
{
    CXmlTextWriter writer;
    writer.WriteSeparatorComment();
    // 4 bytes of opening mark, 2 of line break, 59 equals signs, 2 of line break, 3 of closing
    // mark and 2 of line break make 72.
    EXPECT_EQ(writer.GetLength(), 72);
    EXPECT_EQ(Text(writer), "<!--\r\n" + std::string(59, '=') + "\r\n-->\r\n");
}

TEST(XmlTextWriter, IndentsOneTabPerOpenElement)
{
    CXmlTextWriter writer;
    writer.BeginElement("a");
    writer.BeginElement("b");
    writer.BeginElement("c");
    writer.WriteTextElement("step", "C");
    writer.EndElement();
    writer.EndElement();
    writer.EndElement();
    EXPECT_EQ(Text(writer), "\r\n<a>\r\n\t<b>\r\n\t\t<c>\r\n\t\t\t<step>C</step>\r\n\t\t</c>\r\n\t</b>\r\n</a>");
}

TEST(XmlTextWriter, EmptyAndContentlessElements)
{
    CXmlTextWriter writer;
    writer.BeginElement("note");
    writer.BeginElement("chord", true);
    // The second argument makes the element empty, the third keeps its start tag open for
    // attributes. Until CloseStartTag the element counts in the depth; closing it writes "/>" and
    // takes the depth from 2 back to 1, so it gets no EndElement.
    writer.BeginElement("tie", true, true);
    writer.WriteAttribute("type", "start");
    writer.WriteIntAttribute("number", 2);
    EXPECT_EQ(writer.GetDepth(), 2);
    writer.CloseStartTag();
    EXPECT_EQ(writer.GetDepth(), 1);
    writer.BeginElement("print", false, true);
    writer.WriteAttribute("new-system", "no");
    writer.CloseStartTag();
    // With no child inside, the end tag follows on the same line; the outer element's end tag gets
    // its own line.
    writer.EndElement();
    writer.EndElement();
    EXPECT_EQ(Text(writer), "\r\n<note>\r\n\t<chord/>\r\n\t<tie type=\"start\" number=\"2\"/>"
                            "\r\n\t<print new-system=\"no\"></print>\r\n</note>");
}

TEST(XmlTextWriter, EscapesEntitiesAndLineFeed)
{
    CXmlTextWriter writer;
    writer.BeginElement("e", false, true);
    writer.WriteAttribute("v", "\"'<>&");
    writer.CloseStartTag();
    // Only the line feed is replaced, by the reference &#xd;, while the carriage return and the
    // tab pass through as they are.
    writer.WriteText("a\nb\rc\td");
    writer.EndElement();
    EXPECT_EQ(Text(writer), "\r\n<e v=\"&quot;&apos;&lt;&gt;&amp;\">a&#xd;b\rc\td</e>");
}

TEST(XmlTextWriter, DropsControlCharactersXmlForbids)
{
    CXmlTextWriter writer;
    // The length 7 takes in the literal's closing zero, which must be dropped as well. The literal
    // is split because a hex escape would otherwise swallow the following b or c as a digit.
    writer.WriteText(CString("a\x01" "b\x1f" "c\x7f", 7));
    writer.WriteChar(0);
    EXPECT_EQ(Text(writer), "abc\x7f");
}

TEST(XmlTextWriter, EncodesUtf8)
{
    CXmlTextWriter writer;
    writer.WriteText("\xC3\xA9\xE2\x82\xAC");
    // WriteChar takes a code point and encodes it, here in four bytes, whereas WriteText above
    // passes on bytes that are already UTF-8.
    writer.WriteChar(0x1D11E);
    writer.WriteChar(0xE9);
    EXPECT_EQ(Text(writer), "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\xC3\xA9");
}

std::string WriteNumbers()
{
    CXmlTextWriter writer;
    writer.BeginElement("e", false, true);
    writer.WriteDoubleAttribute("x", -1.5);
    // The lowest byte is red: 0x00336699 gives 99, 66, 33 in that order.
    writer.WriteColorAttribute("color", 0x00336699);
    writer.CloseStartTag();
    writer.WriteDoubleElement("millimeters", 6);
    writer.WriteIntElement("tenths", -40);
    writer.EndElement();
    return Text(writer);
}

constexpr const char* WRITTEN_NUMBERS = "\r\n<e x=\"-1.5000\" color=\"#996633\">\r\n\t<millimeters>6.00</millimeters>"
                                        "\r\n\t<tenths>-40</tenths>\r\n</e>";

TEST(XmlTextWriter, FormatsNumbersAndColours)
{
    EXPECT_EQ(WriteNumbers(), WRITTEN_NUMBERS);
}

// A German locale writes "-1,5000" with printf; the file must not. The
// locale is compiled into a temporary folder when the system lacks it.
TEST(XmlTextWriter, FormatsNumbersWithPointUnderCommaLocale)
{
    QTemporaryDir dir;
    const QByteArray previousPath = qgetenv("LOCPATH");
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        QProcess localedef;
        localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.filePath("de_DE.UTF-8")});
        localedef.waitForFinished(60000);
        qputenv("LOCPATH", dir.path().toLocal8Bit());
    }
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // This second attempt decides whether the test runs, so a localedef that is absent or fails
    // leads to a skip.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        qputenv("LOCPATH", previousPath);
        GTEST_SKIP() << "no German locale and localedef could not make one";
    }
    // The probe proves that the comma locale is really in force; without it the comparison could
    // pass under a point locale.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const std::string written = WriteNumbers();
    std::setlocale(LC_NUMERIC, "C");
    qputenv("LOCPATH", previousPath);
    EXPECT_STREQ(probe, "1,5");
    EXPECT_EQ(written, WRITTEN_NUMBERS);
}

TEST(XmlTextWriter, DoublesWhenFull)
{
    CXmlTextWriter writer;
    for (int i = 0; i < 10239; ++i)
        writer.AppendByte('x');
    EXPECT_EQ(writer.GetCapacity(), 10240);
    // The array grows as soon as the length reaches the capacity: byte 10240 already doubles it.
    writer.AppendByte('y');
    EXPECT_EQ(writer.GetCapacity(), 20480);
    EXPECT_EQ(writer.GetLength(), 10240);
    EXPECT_EQ(writer.GetText()[10239], 'y');
    // Reserve adds its argument to the capacity, 20480 + 30000 = 50480, and leaves the length
    // alone.
    writer.Reserve(30000);
    EXPECT_EQ(writer.GetCapacity(), 50480);
    EXPECT_EQ(writer.GetLength(), 10240);
    // Byte by byte to 200,000 the array doubles: 50480, 100960, 201920.
    while (writer.GetLength() < 200000)
        writer.AppendByte('z');
    EXPECT_EQ(writer.GetCapacity(), 201920);
}

TEST(XmlTextWriter, SavesBytesAndFailsForMissingFolder)
{
    QTemporaryDir dir;
    CXmlTextWriter writer;
    writer.BeginElement("r");
    writer.WriteText("\xE2\x82\xAC");
    writer.EndElement();
    const QString path = dir.filePath("out.xml");
    EXPECT_TRUE(writer.SaveToFile(CString(path)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so its line breaks are compared untranslated.
    EXPECT_EQ(file.readAll().toStdString(), Text(writer));

    const QString missing = dir.filePath("no/such/out.xml");
    EXPECT_FALSE(writer.SaveToFile(CString(missing)));
    EXPECT_FALSE(QFile::exists(missing));
}

} // namespace
} // namespace tv
