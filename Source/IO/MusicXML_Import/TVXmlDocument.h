#pragma once

#include "Mac/MacMFC/String.h"

#include <memory>
#include <vector>

namespace tv {

class CTVXmlDocument;
class CTVXmlElement;

// A node of a loaded XML tree: an element or an attribute. The document
// owns every node; nodes never delete one another.
class CTVXmlBase {
public:
    CTVXmlBase(CTVXmlDocument* pDocument, const CString& strName);
    virtual ~CTVXmlBase() = default;
    CTVXmlBase(const CTVXmlBase&) = delete;
    CTVXmlBase& operator=(const CTVXmlBase&) = delete;

    CTVXmlDocument* GetDocument() const { return m_pDocument; }
    const CString& GetName() const { return m_strName; }

private:
    CTVXmlDocument* m_pDocument;
    CString m_strName;
};

// An attribute, in its owner's list in document order.
class CTVXmlAttribute : public CTVXmlBase {
public:
    // Appends itself at the end of the owner's attribute list.
    CTVXmlAttribute(CTVXmlDocument* pDocument, CTVXmlElement* pOwner, const CString& strName, const CString& strValue);

    const CString& GetValue() const { return m_strValue; }
    CTVXmlElement* GetOwner() const { return m_pOwner; }
    CTVXmlAttribute* GetNext() const { return m_pNext; }
    CTVXmlAttribute* GetPrevious() const { return m_pPrevious; }

private:
    friend class CTVXmlElement;
    CString m_strValue;
    CTVXmlElement* m_pOwner;
    CTVXmlAttribute* m_pNext = nullptr;
    CTVXmlAttribute* m_pPrevious = nullptr;
};

// An element with its child elements, attributes and the character data
// that stands directly inside it, untrimmed.
class CTVXmlElement : public CTVXmlBase {
public:
    // Appends itself as the parent's last child (a null parent: a root).
    CTVXmlElement(CTVXmlDocument* pDocument, CTVXmlElement* pParent, const CString& strName);

    // The value of the first attribute of this name (case-sensitive); the
    // out value is untouched when there is none.
    bool GetAttribute(const CString& strName, CString& strValue) const;

    CTVXmlElement* GetParent() const { return m_pParent; }
    CTVXmlElement* GetNextSibling() const { return m_pNextSibling; }
    CTVXmlElement* GetPreviousSibling() const { return m_pPreviousSibling; }
    CTVXmlElement* GetFirstChild() const { return m_pFirstChild; }
    CTVXmlElement* GetLastChild() const { return m_pLastChild; }
    CTVXmlAttribute* GetFirstAttribute() const { return m_pFirstAttribute; }
    CTVXmlAttribute* GetLastAttribute() const { return m_pLastAttribute; }
    int GetChildCount() const { return m_nChildCount; }
    const CString& GetText() const { return m_strText; }
    void SetText(const CString& strText) { m_strText = strText; }

    // The first child element of the name, or null.
    CTVXmlElement* FindChild(const char* lpszName) const;

private:
    friend class CTVXmlAttribute;
    CTVXmlElement* m_pParent;
    CTVXmlElement* m_pNextSibling = nullptr;
    CTVXmlElement* m_pPreviousSibling = nullptr;
    CTVXmlElement* m_pFirstChild = nullptr;
    CTVXmlElement* m_pLastChild = nullptr;
    CTVXmlAttribute* m_pFirstAttribute = nullptr;
    CTVXmlAttribute* m_pLastAttribute = nullptr;
    int m_nChildCount = 0;
    CString m_strText;
};

// A read-only XML tree loaded from a file through expat. No DTD or
// external entity is ever fetched.
class CTVXmlDocument {
public:
    CTVXmlDocument() = default;
    ~CTVXmlDocument();
    CTVXmlDocument(const CTVXmlDocument&) = delete;
    CTVXmlDocument& operator=(const CTVXmlDocument&) = delete;

    // True when the whole file parsed; otherwise the tree holds what was
    // built up to the error and GetErrorText says why.
    bool LoadFile(const CString& strPath);

    CTVXmlElement* GetRoot() const { return m_pRoot; }
    int GetNodeCount() const { return static_cast<int>(m_nodes.size()); }
    // Why the last load failed ("malformed XML at line 3: ..."); empty
    // after a successful load.
    const CString& GetErrorText() const { return m_strError; }

private:
    friend class CTVXmlBase;
    friend struct XmlParseContext;
    CTVXmlElement* m_pRoot = nullptr;
    std::vector<std::unique_ptr<CTVXmlBase>> m_nodes;
    CString m_strError;
};

} // namespace tv
