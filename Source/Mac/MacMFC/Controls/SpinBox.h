#pragma once
// A spin box whose text is mirrored in a hidden line edit, so that form
// code can read and write it as an edit box, and which can run inverted.

#include <QSpinBox>

class QLineEdit;

namespace tv {

class TVQtSpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit TVQtSpinBox(QWidget* pParent = nullptr);
    ~TVQtSpinBox() override;

    // Inverted, the up arrow lowers the value and the down arrow raises it.
    void SetInverted(bool bInverted);
    QLineEdit* GetLineEdit() const { return m_pMirror; }

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    QLineEdit* m_pMirror;
    bool m_bInverted = false;
};

} // namespace tv
