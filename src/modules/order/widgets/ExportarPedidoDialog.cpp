/*
 * Stacks two layout radio buttons over a grid of action buttons built from a local table. Nothing
 * is kept for later: a click on an action reads the radio state at that moment, emits escolhido
 * with both values and accepts the dialog. The receiver must therefore be connected before the
 * dialog is shown, since there is no getter to ask afterwards.
 */
#include "modules/order/widgets/ExportarPedidoDialog.h"

#include "modules/order/widgets/OrderUi.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace OrderUi;

ExportarPedidoDialog::ExportarPedidoDialog(QWidget *parent)
    : QDialog(parent)
    , padrao_(new QRadioButton(tr("Padrão (tabular)"), this))
    , comFotos_(new QRadioButton(tr("Com fotos"), this)) {
    setObjectName(QStringLiteral("exportarPedidoDialog"));
    setWindowTitle(tr("Exportar/Compartilhar Pedido"));
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(ThemeMetrics::kSpaceXl, ThemeMetrics::kSpaceXl, ThemeMetrics::kSpaceXl,
                               ThemeMetrics::kSpaceL);
    coluna->setSpacing(ThemeMetrics::kSpaceS);
    coluna->addWidget(
        rotulo(tr("Exportar/Compartilhar Pedido"), QStringLiteral("font-size: 18px; font-weight: 700;")));
    coluna->addWidget(rotulo(tr("Layout do relatório:"), QStringLiteral("font-weight: 700;")));
    padrao_->setObjectName(QStringLiteral("layoutPadrao"));
    comFotos_->setObjectName(QStringLiteral("layoutComFotos"));
    // Radio buttons that share a parent exclude each other, so starting with one checked means a
    // layout is selected whenever an action is clicked. That is why testing comFotos_ alone is
    // enough below.
    padrao_->setChecked(true);
    // Adds a radio button with its help text underneath, indented by the left margin. Capturing by
    // reference is fine because the lambda is called only inside this constructor.
    const auto opcao = [&](QRadioButton *radio, const QString &ajuda) {
        coluna->addWidget(radio);
        QLabel *texto = rotulo(ajuda, QStringLiteral("color: gray; font-size: 12px; margin-left: 26px;"));
        coluna->addWidget(texto);
    };
    opcao(padrao_, tr("Recomendado para impressão e envio"));
    opcao(comFotos_, tr("Layout visual com fotos dos produtos"));
    coluna->addSpacing(ThemeMetrics::kSpaceS);
    coluna->addWidget(rotulo(tr("Escolha uma opção:")));

    using A = PedidoExportador::Acao;
    // The order of the rows decides the place of each button in the grid.
    const struct {
        const char *nome;
        QString texto;
        IconPainter icone;
        QColor cor;
        A acao;
    } acoes[] = {
        {"btnSalvarPdf", tr("Salvar PDF"), &PaintedIcons::save, azul(), A::salvarPdf},
        {"btnAbrirPdf", tr("Abrir PDF"), &PaintedIcons::open, QColor(0x7B, 0x1F, 0xA2), A::abrirPdf},
        {"btnCompartilhar", tr("Compartilhar"), &PaintedIcons::share, laranja(), A::compartilhar},
        {"btnImprimir", tr("Imprimir"), &PaintedIcons::print, cinza(), A::imprimir},
    };
    auto *grade = new QGridLayout;
    grade->setSpacing(ThemeMetrics::kSpaceS);
    int i = 0;
    for (const auto &a : acoes) {
        auto *botao = new QPushButton(a.icone(Qt::white), a.texto, this);
        botao->setObjectName(QString::fromLatin1(a.nome));
        botao->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                            "border-radius: 10px; padding: 8px 14px; font-weight: 600; }")
                                 .arg(css(a.cor)));
        // acao is copied because the table ends with the constructor. The signal goes out before
        // accept(), so directly connected slots run to their end while the dialog is still open.
        connect(botao, &QPushButton::clicked, this, [this, acao = a.acao] {
            emit escolhido(acao, comFotos_->isChecked() ? PedidoExportador::Layout::comFotos
                                                        : PedidoExportador::Layout::padrao);
            accept();
        });
        // Two buttons per row: index 2, "Compartilhar", lands in row 1, column 0.
        grade->addWidget(botao, i / 2, i % 2);
        ++i;
    }
    coluna->addLayout(grade);
    auto *cancelar = new QPushButton(tr("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    cancelar->setProperty("variant", "text");
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto *rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(cancelar);
    coluna->addLayout(rodape);
}
