#pragma once

#include <QWidget>

#include <memory>
#include <optional>

class BusyButton;
class FileDialogs;
class LogoPedidoService;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// "Logo nos pedidos (PDF)": shows the image printed at the top of order documents and lets the
// person choose, replace or remove it. The picture is read from the stored file at every load
// (the file name never changes, so nothing cached may stand in for it); a file that cannot be
// shown becomes a grey box. Copying and removing run on a worker while the buttons are busy.
class ConfigLogoPedidoPage : public QWidget {
    Q_OBJECT
public:
    struct Services {
        LogoPedidoService *logo = nullptr;        // none: LogoPedidoService::instance()
        std::shared_ptr<FileDialogs> fileDialogs; // none: the desktop's dialogs over this page
    };

    explicit ConfigLogoPedidoPage(QWidget *parent = nullptr);
    explicit ConfigLogoPedidoPage(Services services, QWidget *parent = nullptr);

    bool isLoading() const { return loading_; }
    bool isBusy() const { return busy_; }
    std::optional<QString> logoPath() const { return logoPath_; }
    int imageVersion() const { return imageVersion_; }

    // The main button and "Remover logo" (also reached by their object names).
    void selecionarImagem();
    void removerLogo();

signals:
    // The app bar's back button; whoever opened the page closes it.
    void backRequested();

private:
    void carregarLogo();
    void refresh();
    void setBusy(bool busy);
    QWidget *buildInfoCard();
    QWidget *buildLogoCard();

    Services services_;
    bool loading_ = true;
    bool busy_ = false;
    int imageVersion_ = 0;
    std::optional<QString> logoPath_;

    QStackedWidget *body_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QWidget *logoCard_ = nullptr;
    QPushButton *remover_ = nullptr;
    BusyButton *selecionar_ = nullptr;
};
