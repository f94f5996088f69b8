#pragma once

#include <QWidget>

#include <functional>

class AppBar;
class ColoredButton;
class BusyButton;
class PinField;
class QLabel;
class QStackedWidget;
class SenhaBloqueioService;

// Creates, changes and removes the lock PIN. Changing or removing it asks for the current PIN
// first; opening the screen does not.
class ConfigSenhaBloqueioPage : public QWidget {
    Q_OBJECT
public:
    explicit ConfigSenhaBloqueioPage(SenhaBloqueioService &service, QWidget *parent = nullptr);

    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }
    bool temSenha() const { return temSenha_; }

signals:
    void backRequested();

private:
    QWidget *buildWarningCard(QWidget *parent);
    QWidget *buildFormCard(QWidget *parent);
    void verificarEstado();
    void salvarSenha();
    void removerSenha();
    // Runs a PIN write off the UI thread (hashing is deliberately slow), then `done` with the
    // error text, empty on success, if the page still exists.
    void gravar(std::function<void()> escrita, std::function<void(const QString &erro)> done);
    void setSaving(bool saving);
    void atualizar();

    SenhaBloqueioService &service_;
    bool loading_ = true;
    bool temSenha_ = false;
    bool saving_ = false;
    bool estadoLido_ = false;
    QStackedWidget *stack_ = nullptr;
    QWidget *formCard_ = nullptr;
    QLabel *tituloCriacao_ = nullptr;
    QWidget *cabecalhoAlteracao_ = nullptr;
    PinField *novaSenha_ = nullptr;
    PinField *confirmacao_ = nullptr;
    BusyButton *salvar_ = nullptr;
    ColoredButton *remover_ = nullptr;
};
