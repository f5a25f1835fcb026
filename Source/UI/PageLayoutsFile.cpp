/*
 * Loads and saves the list of page layouts and supplies the built-in ones when no usable file is
 * found. LoadPageLayouts and SavePageLayouts handle the file, while ReadPageLayouts and
 * WritePageLayouts handle only the stream and must agree on header, count and record order.
 */
#include "UI/PageLayoutsFile.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/TextConversion.h"

#include <string>

namespace tv {

namespace {

// Compared as a whole on reading, so changing it makes existing files count as foreign and brings
// back the built-in layouts.
constexpr char PAGE_LAYOUTS_HEADER[] = "VER 008";
// The least a record takes: 46 bytes and an empty name.
constexpr int PAGE_LAYOUT_MIN_BYTES = 46;

} // namespace

CString GetPageLayoutsFilePath(bool bCreateFolders)
{
    const CString strFolder = PathInAppDataDir("Pages");
    if (bCreateFolders)
        CreatePathDirectories(strFolder);
    return strFolder + "/pages.tvp";
}

void CreateDefaultPageLayouts(PageLayoutLibrary& layouts)
{
    layouts.clear();
    for (int nRow = 0; nRow < BUILTIN_PAGE_DEFAULT_COUNT; ++nRow) {
        tagScorePage page;
        page.LoadDefault(nRow);
        layouts.push_back(page);
    }
}

bool ReadPageLayouts(CZuzReader& reader, PageLayoutLibrary& layouts)
{
    // Strings carry their encoding byte and records are complete.
    reader.SetVersion(ZUZ_CURRENT_VERSION);
    std::string header;
    if (!reader.ReadString(header, TEXT_ENCODING_UTF8) || header != PAGE_LAYOUTS_HEADER) {
        reader.MarkDamaged("not a page-layout file");
        return false;
    }
    const int nCount = reader.ReadByte();
    // Checks the announced count against the data before any record is read: 3 layouts need at
    // least 138 bytes.
    if (!reader.Require(static_cast<LONGLONG>(nCount) * PAGE_LAYOUT_MIN_BYTES))
        return false;
    // Records collect in a local list that replaces the library only after the last check, so a
    // failure halfway changes nothing.
    PageLayoutLibrary read;
    read.reserve(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        tagScorePage page;
        if (!page.Read(reader, FALSE))
            return false;
        read.push_back(page);
    }
    if (reader.IsExhausted())
        return false;
    layouts = std::move(read);
    return true;
}

bool WritePageLayouts(CZuzWriter& writer, const PageLayoutLibrary& layouts)
{
    if (layouts.size() > static_cast<size_t>(PAGE_LAYOUTS_MAX))
        return writer.Refuse("more page layouts than the file can hold") != FALSE;
    writer.WriteString(std::string(PAGE_LAYOUTS_HEADER), TEXT_ENCODING_UTF8);
    writer.WriteInt(static_cast<int>(layouts.size()), 1);
    for (const tagScorePage& page : layouts)
        page.Write(writer);
    // The results of the single writes are not tested; the writer remembers a failure and is asked
    // once here.
    return !writer.IsFailed();
}

void LoadPageLayouts(PageLayoutLibrary& layouts)
{
    CZuzReader reader(GetPageLayoutsFilePath(true), nullptr);
    if (!reader.LoadFile()) {
        CreateDefaultPageLayouts(layouts);
        return;
    }
    if (!ReadPageLayouts(reader, layouts)) {
        LOG(WARNING) << "\"" << reader.GetPath().GetString()
                     << "\" is not used: " << reader.GetFailure().Describe();
        CreateDefaultPageLayouts(layouts);
    }
}

bool SavePageLayouts(const PageLayoutLibrary& layouts)
{
    CZuzWriter writer(GetPageLayoutsFilePath(true));
    // The file is written only if the records were accepted, so a refused library leaves the old
    // file in place.
    return WritePageLayouts(writer, layouts) && writer.SaveToFile();
}

// The pointer leads into the vector and becomes invalid when layouts are added or removed.
tagScorePage* FindPageLayout(PageLayoutLibrary& layouts, const CString& strDescription)
{
    for (tagScorePage& page : layouts) {
        if (page.GetDescription() == strDescription)
            return &page;
    }
    return nullptr;
}

} // namespace tv
