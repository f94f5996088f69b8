#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;
class LabelValueText;

// One labelled line of a client's details: an icon, the label and the value, e.g.
// "CNPJ 12.345.678/0001-90". An empty value still shows the icon and the label.
class InfoRowWidget : public QWidget {
    Q_OBJECT
public:
    using IconPainter = QIcon (*)(const QColor &);
    InfoRowWidget(IconPainter icone, const QString &rotulo, const QString &valor, QWidget *parent = nullptr);

    QString rotulo() const;
    QString valor() const;
    void setValor(const QString &valor);
    QLabel *icone() const { return icon_; }

private:
    QLabel *icon_;
    LabelValueText *text_;
};

// A label and a value drawn as one wrapping text in two styles. Both are laid out as plain
// text (no markup is ever read from them).
class LabelValueText : public QWidget {
    Q_OBJECT
public:
    LabelValueText(const QString &rotulo, const QString &valor, QWidget *parent = nullptr);

    QString rotulo() const { return rotulo_; }
    QString valor() const { return valor_; }
    void setValor(const QString &valor);
    // Colours of the two parts (by default a grey label and a dark value, or the dark theme's
    // secondary and main text colours).
    void setCores(const QColor &rotulo, const QColor &valor);
    void setPixelSize(int px);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void aplicarTema();
    qreal layoutText(class QTextLayout &layout, qreal width) const;

    QString rotulo_;
    QString valor_;
    QColor corRotulo_;
    QColor corValor_;
    bool coresProprias_ = false;
    int pixelSize_ = 13;
};
