#pragma once

#include <QComboBox>

// A drop-down in the forms' filled style, with a chevron at its end.
class PickerBox : public QComboBox {
    Q_OBJECT
public:
    explicit PickerBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};
