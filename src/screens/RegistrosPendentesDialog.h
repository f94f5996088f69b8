#pragma once

#include "models/RegistroRecusado.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The whole list behind the home screen's notices: every record they count, in their order, each
// in its own words, the server's whole however long (RegistroRecusado::linha, wrapped): first the
// records not sent, under the error's colour, then apart, in a calm tone, the orders that only
// wait for the ERP. The list scrolls and the dialog keeps inside its window. The dismissals of
// refused cancellations and of changes that did not reach the ERP are offered here too, each
// while a record of its kind is listed; the screen asks and does them (dispensarPedidos).
class RegistrosPendentesDialog : public QDialog {
    Q_OBJECT
public:
    // The list's room: at most this tall, however many records (it scrolls); where the window is
    // shorter than the dialog, down to this, with the buttons always under it.
    static constexpr int kAlturaMaximaLista = 440;
    static constexpr int kAlturaMinimaLista = 96;

    explicit RegistrosPendentesDialog(QWidget *parent = nullptr);

    // Shows these records (again, when they change while it is open).
    void mostrar(const QList<RegistroRecusado> &registros);
    // The lines shown, in order, with their section titles.
    QStringList textos() const;

    // The button of each dismissal, here and on the home screen's notice, and what it does.
    static QString rotuloDispensa(RegistroRecusado::Dispensa dispensa);
    static QString dicaDispensa(RegistroRecusado::Dispensa dispensa);

signals:
    void dispensarPedidos(RegistroRecusado::Dispensa dispensa);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void secao(const QString &objectName, const QString &titulo, const QList<RegistroRecusado> &registros,
               bool espera);
    void pintar();
    // The list's height for what it shows in the current look.
    void medir();
    QPushButton *botaoDe(RegistroRecusado::Dispensa dispensa) const;

    QLabel *titulo_;
    QScrollArea *area_;
    QWidget *lista_ = nullptr;
    QVBoxLayout *linhas_ = nullptr;
    QList<QLabel *> icones_;           // the sections' icons, of the list shown
    QPushButton *dispensar_;           // refused cancellations
    QPushButton *dispensarAlteracoes_; // changes that did not reach the ERP
    QPushButton *dispensarAvisos_;     // the office's values a change of the seller's replaced, once read
};
