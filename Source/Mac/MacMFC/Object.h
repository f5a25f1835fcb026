#pragma once
// Root of the framework's class tree, with runtime-class records for type
// tests and dynamic creation.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CObject;
class CArchive;
struct AFX_CLASSINIT;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int32_t m_nObjectSize;
    UINT m_wSchema;                       // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)();      // null: no dynamic creation
    CRuntimeClass* m_pBaseClass;          // null only for CObject
    CRuntimeClass* m_pNextClass;          // link of the registered-class list
    const AFX_CLASSINIT* m_pClassInit;    // serialisable classes only

    // A new object, or null when the class has no creation function or the
    // creation function throws a framework exception.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // Reads a class description (schema, name) from a loading archive and
    // answers the registered class of that name, or null when none has it.
    // Null, reading nothing, without a schema target.
    static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

// Head of the process-wide list of registered (serialisable) classes.
struct CRuntimeClassList {
    CRuntimeClass* m_pFirstClass;
    size_t m_nLinkOffset;   // position of the link field inside a record
};
CRuntimeClassList& AfxClassList();
// Pushes the class at the head of the class list; a class already listed
// stays where it is. Serialisable classes are registered in one explicit
// start-up step, so that their order does not hang on the order in which
// static objects of different files are built.
void AfxClassInit(CRuntimeClass* pNewClass);

// The class-init entry of a serialisable class: a constant that names the
// class and registers nothing by itself.
struct AFX_CLASSINIT {
    explicit constexpr AFX_CLASSINIT(CRuntimeClass* pNewClass) : m_pClass(pNewClass) {}
    CRuntimeClass* m_pClass;
};

constexpr UINT AFX_SCHEMA_NONE = 0xFFFF;

class CObject {
public:
    static CRuntimeClass classCObject;

    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = 0;
    virtual void Serialize(CArchive& ar);
    virtual BOOL IsView() const;

    BOOL IsKindOf(const CRuntimeClass* pClass) const;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// The pointer when it is non-null and of the given class, else null.
CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);

} // namespace tv

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                  \
public:                                                              \
    static ::tv::CRuntimeClass class##class_name;                    \
    ::tv::CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                \
    DECLARE_DYNAMIC(class_name)                                      \
    static ::tv::CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define TV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, pfnNew, classInit) \
    ::tv::CRuntimeClass class_name::class##class_name = {            \
        #class_name, static_cast<int32_t>(sizeof(class_name)), schema, pfnNew, \
        RUNTIME_CLASS(base_class_name), nullptr, classInit};         \
    ::tv::CRuntimeClass* class_name::GetRuntimeClass() const         \
    {                                                                \
        return RUNTIME_CLASS(class_name);                            \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)               \
    TV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, ::tv::AFX_SCHEMA_NONE, nullptr, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)             \
    ::tv::CObject* class_name::CreateObject() { return new class_name; } \
    TV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, ::tv::AFX_SCHEMA_NONE, \
                              class_name::CreateObject, nullptr)

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)        \
    ::tv::CObject* class_name::CreateObject() { return new class_name; } \
    extern const ::tv::AFX_CLASSINIT _init_##class_name;             \
    TV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema,   \
                              class_name::CreateObject, &_init_##class_name) \
    constinit const ::tv::AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));
