#pragma once

#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextDocument;
class QToolButton;

// The client's free notes, with the position they may carry as a "[GEOLOC:lat,lon]" tag: shows
// the position, removes it, asks the form to capture a new one and to open it on a map.
//
// The notes text belongs to the form: the section edits the form's document, so a capture that
// the form writes into it shows here at once.
class ClienteObservacoesWidget : public QWidget {
    Q_OBJECT
public:
    using Capturar = std::function<void()>;
    using AbrirMapa = std::function<void(double latitude, double longitude)>;

    ClienteObservacoesWidget(QTextDocument *notas, Capturar capturar, AbrirMapa abrirMapa,
                             QWidget *parent = nullptr);

    QTextDocument *notas() const { return notas_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildPositionBox();
    QWidget *buildMapCard();
    void refresh();
    void remover();

    QTextDocument *notas_;
    Capturar capturar_;
    AbrirMapa abrirMapa_;
    QPlainTextEdit *edit_;
    QToolButton *capturarButton_;
    QFrame *positionBox_ = nullptr;
    QLabel *positionIcon_ = nullptr;
    QLabel *positionText_ = nullptr;
    QToolButton *removerButton_ = nullptr;
    QFrame *mapCard_ = nullptr;
    QLabel *mapIcon_ = nullptr;
    QPushButton *mapButton_ = nullptr;
};
