/*
 * Builds a modal question whose two coloured buttons come from a local table. A click on one of
 * them stores its value in escolha_ and then accepts, while the cancel button rejects and leaves
 * escolha_ untouched. The caller reads the answer through escolha() afterwards.
 */
#include "modules/order/widgets/CompartilharPedidoDialog.h"

#include "modules/order/widgets/OrderUi.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace OrderUi;
using namespace ThemeMetrics;

CompartilharPedidoDialog::CompartilharPedidoDialog(QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("compartilharPedidoDialog"));
    setWindowTitle(tr("Compartilhar Pedido"));
    setModal(true);
    setMinimumWidth(420);
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceL);
    coluna->setSpacing(kSpaceL);
    // Created without a parent: adding it to the layout installed on this dialog gives it one, and
    // the dialog then deletes it.
    QLabel *titulo = rotulo(tr("Compartilhar Pedido"));
    titulo->setProperty("role", "cardTitle");
    coluna->addWidget(titulo);
    QLabel *texto = rotulo(tr("Como você deseja compartilhar o PDF do pedido?"));
    texto->setWordWrap(true);
    coluna->addWidget(texto);

    auto *botoes = new QHBoxLayout;
    botoes->setSpacing(kSpaceS);
    auto *cancelar = new QPushButton(tr("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    cancelar->setProperty("variant", "text");
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(cancelar);
    botoes->addStretch();
    const struct {
        const char *nome;
        QString texto;
        IconPainter icone;
        QColor cor;
        Escolha escolha;
    } opcoes[] = {
        {"btnAbrirPdf", tr("Abrir PDF"), &PaintedIcons::receipt, vermelho(), Escolha::abrir},
        {"btnEnviarEmail", tr("Enviar por Email"), &PaintedIcons::mail, azul(), Escolha::email},
    };
    for (const auto &o : opcoes) {
        auto *botao = new QPushButton(o.icone(Qt::white), o.texto, this);
        botao->setObjectName(QString::fromLatin1(o.nome));
        // Push buttons in a dialog are auto-default unless told otherwise, so Enter could trigger
        // one. With it off here, cancelar is the only candidate left.
        botao->setAutoDefault(false);
        botao->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                            "border-radius: 10px; padding: 8px 14px; font-weight: 600; }")
                                 .arg(css(o.cor)));
        // The value is copied into the lambda because opcoes is gone once the constructor returns.
        // It is stored before accept(), so a slot that runs on the dialog's closing signals
        // already sees the answer.
        connect(botao, &QPushButton::clicked, this, [this, escolha = o.escolha] {
            escolha_ = escolha;
            accept();
        });
        botoes->addWidget(botao);
    }
    coluna->addLayout(botoes);
}
