#pragma once
// The palette symbols the tool search finds: one row per keyword of a
// built-in table, each with its command's pictures, name and tool tip, the
// keyword (Qt::UserRole) and the command id (Qt::UserRole + 1). A row is
// enabled while its command's action is.

#include <QIcon>
#include <QMetaObject>
#include <QStandardItem>
#include <QStandardItemModel>

#include <vector>

namespace tv {

// The role of the command id.
constexpr int TOOL_SEARCH_COMMAND_ROLE = Qt::UserRole + 1;

struct tagToolSearchEntry {
    const char* pszKeyword;   // untranslated, context "CToolSearchModel"
    int nCommandId;
};

// The built-in table in its order; an id may appear twice.
const std::vector<tagToolSearchEntry>& GetToolSearchTable();

class CToolSearchItem : public QStandardItem {
public:
    CToolSearchItem(const QString& strKeyword, int nCommandId);
    ~CToolSearchItem() override;
    CToolSearchItem(const CToolSearchItem&) = delete;
    CToolSearchItem& operator=(const CToolSearchItem&) = delete;

    // The pictures are read when first asked for: reading all of them when
    // the first score window makes the model would delay its first paint.
    QVariant data(int nRole = Qt::UserRole + 1) const override;

private:
    int m_nCommandId;
    mutable bool m_bIconRead = false;
    mutable QIcon m_icon;
    QMetaObject::Connection m_actionChanged;
};

class CToolSearchModel : public QStandardItemModel {
public:
    explicit CToolSearchModel(QObject* pParent);
};

} // namespace tv
