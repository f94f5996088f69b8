#pragma once

#include "models/LayoutRelatorioPedido.h"
#include "models/Pedido.h"
#include "modules/order/PedidoExportador.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DocumentFileOpener;
class DocumentPrinter;
class PedidoPdfService;
class QWidget;
class ShareSheet;

// Delivers an order's document from a screen: print and preview, save as a PDF file (and open
// it), share it, or hand it with the order's summary to the share sheet. Reading, building and
// writing run on a worker behind a modal "Gerando PDF..." window; the screen's messages are
// shown only while that screen is still open (the work itself always completes). Each
// operation reports its own successes and failures and calls `concluido` at the end, also
// when the screen has closed.
class PedidoPdfEntrega : public QObject, public PedidoExportador {
    Q_OBJECT
public:
    // The platform services documents go out through; none given: the desktop's own.
    struct Plataforma {
        DocumentPrinter *impressora = nullptr;
        DocumentFileOpener *abridor = nullptr;
        ShareSheet *compartilhamento = nullptr;
    };

    // Over the process-wide database, order logo and documents folder, and the desktop.
    explicit PedidoPdfEntrega(QObject *parent = nullptr);
    PedidoPdfEntrega(PedidoPdfService &service, Plataforma plataforma, QObject *parent = nullptr);
    ~PedidoPdfEntrega() override;

    // Print and preview; no file, no database change. A failure while reading the order's data
    // is not shown here: it reaches `concluido` (none when everything else happened).
    void gerarEPdf(QWidget *tela, const Pedido &pedido, LayoutRelatorioPedido layout,
                   std::function<void(std::optional<QString> erroLeitura)> concluido = {});
    // Writes the PDF file; `concluido` gets its path, or none after an error (shown here).
    void salvarPdf(QWidget *tela, const Pedido &pedido, LayoutRelatorioPedido layout,
                   bool abrirAposSalvar = false,
                   std::function<void(std::optional<QString> arquivo)> concluido = {});
    // Asks "Abrir PDF" or "Enviar por Email", then writes the file and does that.
    void compartilharPedido(QWidget *tela, const Pedido &pedido, LayoutRelatorioPedido layout,
                            std::function<void()> concluido = {});
    // The summary (of the order as passed), the PDF file, then the share sheet with both.
    void compartilharEmail(QWidget *tela, const Pedido &pedido, LayoutRelatorioPedido layout,
                           std::function<void()> concluido = {});
    // Opens a written document; never reports anything.
    void _abrirPdf(const QString &arquivo);

    // The order form's export choice.
    void exportar(QWidget *tela, const Pedido &pedido, Acao acao, Layout layout,
                  std::function<void(const QString &erro)> falhou) override;

private:
    // Runs `trabalho` on a worker behind the modal window over `tela`, then `depois` on this
    // thread.
    void emSegundoPlano(QWidget *tela, std::function<void()> trabalho, std::function<void()> depois);
    // Writes the order's file on a worker; `depois` gets its path or the error's text.
    void
    gravarEmSegundoPlano(QWidget *tela, const Pedido &pedido, LayoutRelatorioPedido layout,
                         std::function<void(const QString &arquivo, std::optional<QString> erro)> depois);
    // "PDF salvo com sucesso!" with "Abrir", or opening the file at once.
    void confirmarGravado(QWidget *tela, const QString &arquivo, bool abrirAgora);
    // The given platform services, else the desktop's, made on first use.
    DocumentPrinter &impressora();
    DocumentFileOpener &abridor();
    ShareSheet &compartilhamento();

    struct Proprios; // the service and desktop services this object made itself
    std::unique_ptr<Proprios> proprios_;
    PedidoPdfService &service_;
    Plataforma plataforma_;
};
