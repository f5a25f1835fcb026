#pragma once
// The editable combo box of forms; its control kind is 'ComE'.

#include <QComboBox>

namespace tv {

class TVQtEditComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TVQtEditComboBox(QWidget* pParent = nullptr);
};

} // namespace tv
