/*
 * Parses an XML file with expat and builds a tree of elements and attributes that can then be
 * walked and searched by name. LoadFile feeds the file to expat block by block; expat calls back
 * into XmlParseContext, whose stack of open elements supplies the parent of each new element.
 * Nodes link themselves into parent and sibling lists as they are constructed and register with
 * the document, which frees them. An element's text reaches the tree when the element closes.
 */
#include "IO/MusicXML_Import/TVXmlDocument.h"

#include <expat.h>

#include <cstdio>
#include <string>

namespace tv {

// Ownership passes to the document here, so a node must be created with new and never deleted by
// its creator; a node on the stack would be destroyed twice.
CTVXmlBase::CTVXmlBase(CTVXmlDocument* pDocument, const CString& strName) : m_pDocument(pDocument), m_strName(strName)
{
    // The document's list is what owns a node.
    pDocument->m_nodes.emplace_back(this);
}

CTVXmlAttribute::CTVXmlAttribute(CTVXmlDocument* pDocument, CTVXmlElement* pOwner, const CString& strName,
                                 const CString& strValue)
    : CTVXmlBase(pDocument, strName), m_strValue(strValue), m_pOwner(pOwner)
{
    // The old last attribute is read before it is replaced below; the owner's first pointer
    // changes only when the list was empty.
    m_pPrevious = pOwner->m_pLastAttribute;
    if (m_pPrevious != nullptr)
        m_pPrevious->m_pNext = this;
    else
        pOwner->m_pFirstAttribute = this;
    pOwner->m_pLastAttribute = this;
}

CTVXmlElement::CTVXmlElement(CTVXmlDocument* pDocument, CTVXmlElement* pParent, const CString& strName)
    : CTVXmlBase(pDocument, strName), m_pParent(pParent)
{
    // A root joins no sibling list and is counted by no parent; OnStartElement records it in the
    // document.
    if (pParent == nullptr)
        return;
    m_pPreviousSibling = pParent->m_pLastChild;
    if (m_pPreviousSibling != nullptr)
        m_pPreviousSibling->m_pNextSibling = this;
    else
        pParent->m_pFirstChild = this;
    pParent->m_pLastChild = this;
    ++pParent->m_nChildCount;
}

bool CTVXmlElement::GetAttribute(const CString& strName, CString& strValue) const
{
    for (const CTVXmlAttribute* pAttribute = m_pFirstAttribute; pAttribute != nullptr; pAttribute = pAttribute->GetNext()) {
        if (pAttribute->GetName() == strName) {
            strValue = pAttribute->GetValue();
            return true;
        }
    }
    return false;
}

// Searches direct children only, so a grandchild of that name is not found.
CTVXmlElement* CTVXmlElement::FindChild(const char* lpszName) const
{
    for (CTVXmlElement* pChild = m_pFirstChild; pChild != nullptr; pChild = pChild->GetNextSibling()) {
        if (pChild->GetName() == lpszName)
            return pChild;
    }
    return nullptr;
}

// Destroying m_nodes deletes the nodes, so pointers obtained through GetRoot must not outlive the
// document.
CTVXmlDocument::~CTVXmlDocument() = default;

// The handlers' user data while a file loads. Text is gathered per open
// element and stored when the element closes, so that a text expat hands
// over in many chunks is not copied again at each chunk.
struct XmlParseContext {
    struct Open {
        CTVXmlElement* pElement;
        std::string text;
    };
    CTVXmlDocument* pDocument;
    std::vector<Open> stack;

    static void OnStartElement(void* pUserData, const XML_Char* lpszName, const XML_Char** ppAttributes)
    {
        auto* pContext = static_cast<XmlParseContext*>(pUserData);
        CTVXmlElement* pParent = pContext->stack.empty() ? nullptr : pContext->stack.back().pElement;
        auto* pElement = new CTVXmlElement(pContext->pDocument, pParent, lpszName);
        if (pParent == nullptr)
            pContext->pDocument->m_pRoot = pElement;
        pContext->stack.push_back({pElement, {}});
        // Expat passes names and values alternately, ended by a null: {"id", "P1", null} makes one
        // attribute at i = 0 and stops at i = 2.
        for (int i = 0; ppAttributes[i] != nullptr && ppAttributes[i + 1] != nullptr; i += 2)
            new CTVXmlAttribute(pContext->pDocument, pElement, ppAttributes[i], ppAttributes[i + 1]);
    }

    static void OnEndElement(void* pUserData, const XML_Char* /*lpszName*/)
    {
        auto* pContext = static_cast<XmlParseContext*>(pUserData);
        pContext->CloseTop();
    }

    // The text is not zero-terminated, so nLength alone bounds it. For <a>x<b>y</b>z</a>, x and z
    // both land in a's entry and y in b's, which leaves a with "xz".
    static void OnCharacterData(void* pUserData, const XML_Char* lpchText, int nLength)
    {
        auto* pContext = static_cast<XmlParseContext*>(pUserData);
        if (!pContext->stack.empty() && nLength > 0)
            pContext->stack.back().text.append(lpchText, static_cast<size_t>(nLength));
    }

    void CloseTop()
    {
        // A reference into the stack, so the pop has to come last.
        Open& top = stack.back();
        top.pElement->SetText(CString(top.text.data(), static_cast<int>(top.text.size())));
        stack.pop_back();
    }
};

bool CTVXmlDocument::LoadFile(const CString& strPath)
{
    m_strError = CString();
    FILE* pFile = std::fopen(strPath.GetString(), "rb");
    if (pFile == nullptr) {
        m_strError = "the file cannot be opened";
        return false;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) {
        std::fclose(pFile);
        m_strError = "out of memory";
        return false;
    }
    // The parser keeps a pointer to this local, which stays valid because the parser is freed
    // before the function returns.
    XmlParseContext context{this, {}};
    XML_SetUserData(parser, &context);
    XML_SetElementHandler(parser, &XmlParseContext::OnStartElement, &XmlParseContext::OnEndElement);
    XML_SetCharacterDataHandler(parser, &XmlParseContext::OnCharacterData);

    constexpr size_t XML_BLOCK_SIZE = 1024;
    char block[XML_BLOCK_SIZE];
    bool bResult = false;
    size_t nRead = std::fread(block, 1, XML_BLOCK_SIZE, pFile);
    for (;;) {
        // A file of whole blocks ends with an empty final call.
        const bool bFinal = std::feof(pFile) != 0;
        // A failed read sets the error flag and not the end-of-file flag, so without this test
        // bFinal would stay false and the loop could go on without end.
        if (std::ferror(pFile) != 0) {
            m_strError = "the file cannot be read";
            break;
        }
        if (XML_Parse(parser, block, static_cast<int>(nRead), bFinal ? 1 : 0) == XML_STATUS_ERROR) {
            // Line number and error code come from the parser, so the message is built before it
            // is freed.
            m_strError.Format("malformed XML at line %lu: %s",
                              static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)),
                              XML_ErrorString(XML_GetErrorCode(parser)));
            break;
        }
        if (bFinal) {
            // Success waits for the final call, because only then can expat report a document that
            // stops with elements still open.
            bResult = true;
            break;
        }
        nRead = std::fread(block, 1, XML_BLOCK_SIZE, pFile);
    }
    // Elements left open by an error keep the text read so far.
    while (!context.stack.empty())
        context.CloseTop();
    XML_ParserFree(parser);
    std::fclose(pFile);
    return bResult;
}

} // namespace tv
