#include "screens/RegistrosPendentesDialog.h"

#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/DialogPlacement.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace ThemeMetrics;

namespace {

// The list's scroll area asks for the height its lines were measured at (Qt's own hint, taken
// from the lines at another width and capped, is too short or too tall), and takes less, down to
// a few lines, where the window is shorter than the dialog: the list scrolls then, and the buttons
// under it keep their room instead of being drawn over its last lines.
class AreaLista : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    void setAltura(int altura) {
        altura_ = altura;
        setMinimumHeight(std::min(altura, RegistrosPendentesDialog::kAlturaMinimaLista));
        setMaximumHeight(altura);
        updateGeometry();
    }
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), altura_}; }
    QSize minimumSizeHint() const override {
        return {QScrollArea::minimumSizeHint().width(), minimumHeight()};
    }

private:
    int altura_ = kSpaceXl;
};

} // namespace

RegistrosPendentesDialog::RegistrosPendentesDialog(QWidget *parent)
    : QDialog(parent)
    , titulo_(new PlainLabel(QString(), "cardTitle", this))
    , area_(new AreaLista(this))
    , dispensar_(new QPushButton(rotuloDispensa(RegistroRecusado::Dispensa::cancelamento), this))
    , dispensarAlteracoes_(new QPushButton(rotuloDispensa(RegistroRecusado::Dispensa::alteracao), this))
    , dispensarAvisos_(new QPushButton(rotuloDispensa(RegistroRecusado::Dispensa::aviso), this)) {
    setObjectName(QStringLiteral("registrosPendentesDialog"));
    setWindowTitle(tr("Registros pendentes"));
    setModal(true);
    setMinimumWidth(520);
    setMaximumWidth(640);

    titulo_->setObjectName(QStringLiteral("registrosTitulo"));
    area_->setObjectName(QStringLiteral("registrosLista"));
    area_->setWidgetResizable(true);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    dispensar_->setObjectName(QStringLiteral("registrosDispensar"));
    dispensarAlteracoes_->setObjectName(QStringLiteral("registrosDispensarAlteracoes"));
    dispensarAvisos_->setObjectName(QStringLiteral("registrosDispensarAvisos"));
    for (const auto dispensa : {RegistroRecusado::Dispensa::cancelamento,
                                RegistroRecusado::Dispensa::alteracao, RegistroRecusado::Dispensa::aviso}) {
        QPushButton *botao = botaoDe(dispensa);
        botao->setProperty("variant", "text");
        botao->setCursor(Qt::PointingHandCursor);
        botao->setAutoDefault(false);
        botao->setToolTip(dicaDispensa(dispensa));
        connect(botao, &QPushButton::clicked, this, [this, dispensa] { emit dispensarPedidos(dispensa); });
    }
    auto *fechar = new QPushButton(tr("Fechar"), this);
    fechar->setObjectName(QStringLiteral("registrosFechar"));
    fechar->setDefault(true);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);

    auto *botoes = new QHBoxLayout;
    botoes->setSpacing(kSpaceS);
    // One under the other: side by side with "Fechar" they would not fit the dialog's width.
    auto *dispensas = new QVBoxLayout;
    dispensas->setSpacing(kSpaceXs);
    dispensas->addWidget(dispensar_, 0, Qt::AlignLeft);
    dispensas->addWidget(dispensarAlteracoes_, 0, Qt::AlignLeft);
    dispensas->addWidget(dispensarAvisos_, 0, Qt::AlignLeft);
    botoes->addLayout(dispensas);
    botoes->addStretch();
    botoes->addWidget(fechar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceL);
    layout->setSpacing(kSpaceL);
    layout->addWidget(titulo_);
    layout->addWidget(area_, 1);
    layout->addLayout(botoes);
}

QPushButton *RegistrosPendentesDialog::botaoDe(RegistroRecusado::Dispensa dispensa) const {
    switch (dispensa) {
    case RegistroRecusado::Dispensa::cancelamento:
        return dispensar_;
    case RegistroRecusado::Dispensa::alteracao:
        return dispensarAlteracoes_;
    case RegistroRecusado::Dispensa::aviso:
        break;
    }
    return dispensarAvisos_;
}

QString RegistrosPendentesDialog::rotuloDispensa(RegistroRecusado::Dispensa dispensa) {
    switch (dispensa) {
    case RegistroRecusado::Dispensa::cancelamento:
        return tr("Dispensar cancelamentos recusados");
    case RegistroRecusado::Dispensa::alteracao:
        return tr("Dispensar alterações não enviadas");
    case RegistroRecusado::Dispensa::aviso:
        break;
    }
    return tr("Dispensar avisos lidos");
}

QString RegistrosPendentesDialog::dicaDispensa(RegistroRecusado::Dispensa dispensa) {
    switch (dispensa) {
    case RegistroRecusado::Dispensa::cancelamento:
        return tr("Depois de resolver com o escritório: o pedido deixa de esperar o cancelamento e volta a "
                  "seguir o ERP.");
    case RegistroRecusado::Dispensa::alteracao:
        return tr("Depois de resolver com o escritório: a alteração deixa de ser enviada, e o pedido volta "
                  "a seguir o ERP.");
    case RegistroRecusado::Dispensa::aviso:
        break;
    }
    return tr("Depois de ler: o aviso sai, e o pedido fica como está.");
}

void RegistrosPendentesDialog::mostrar(const QList<RegistroRecusado> &registros) {
    titulo_->setText(RegistroRecusado::titulo(registros));
    QList<RegistroRecusado> naoEnviados;
    QList<RegistroRecusado> esperas;
    for (const RegistroRecusado &r : RegistroRecusado::ordenados(registros))
        (r.espera() ? esperas : naoEnviados).append(r);

    icones_.clear();
    lista_ = new QWidget;
    lista_->setObjectName(QStringLiteral("registrosConteudo"));
    linhas_ = new QVBoxLayout(lista_);
    linhas_->setContentsMargins(0, 0, kSpaceS, 0);
    linhas_->setSpacing(kSpaceS);
    if (!naoEnviados.isEmpty())
        secao(QStringLiteral("secaoNaoEnviados"), RegistroRecusado::titulo(naoEnviados),
              naoEnviados, false);
    if (!esperas.isEmpty())
        secao(QStringLiteral("secaoEsperas"), RegistroRecusado::tituloEsperas(esperas), esperas, true);
    linhas_->addStretch();
    area_->setWidget(lista_); // the earlier list goes with it
    const auto oferece = [&registros](RegistroRecusado::Dispensa dispensa) {
        return std::any_of(registros.cbegin(), registros.cend(),
                           [dispensa](const RegistroRecusado &r) { return r.dispensa() == dispensa; });
    };
    for (const auto dispensa : {RegistroRecusado::Dispensa::cancelamento,
                                RegistroRecusado::Dispensa::alteracao, RegistroRecusado::Dispensa::aviso})
        botaoDe(dispensa)->setVisible(oferece(dispensa));
    pintar();
    medir();
}

void RegistrosPendentesDialog::medir() {
    // As tall as the list at the dialog's narrowest, up to its room: a short list leaves no empty
    // band, a long one scrolls. Measured in the look's own fonts and the lines' indent (polished
    // first, and again when the look changes): a long reason measured in others would wrap to
    // more lines than measured, and its last words be cut off.
    ensurePolished();
    const int largura = minimumWidth() - 2 * kSpaceXl - kSpaceS;
    const int altura = lista_->layout()->hasHeightForWidth() ? lista_->layout()->heightForWidth(largura)
                                                             : lista_->sizeHint().height();
    // No taller either: the scroll area's own size hint, taken from the lines at a narrower width
    // than theirs, would leave an empty band under a list of a few lines. Never fixed: where the
    // window is shorter, the list gives up height and the buttons stay under it.
    static_cast<AreaLista *>(area_)->setAltura(qBound(kSpaceXl, altura, kAlturaMaximaLista));
    adjustSize();
    if (isVisible())
        placeInsideWindow(*this);
}

void RegistrosPendentesDialog::secao(const QString &objectName, const QString &titulo,
                                     const QList<RegistroRecusado> &registros, bool espera) {
    auto *cabecalho = new QWidget(lista_);
    cabecalho->setObjectName(objectName);
    auto *linha = new QHBoxLayout(cabecalho);
    linha->setContentsMargins(0, linhas_->count() > 0 ? kSpaceM : 0, 0, 0);
    linha->setSpacing(kSpaceS);
    auto *icone = new QLabel(cabecalho);
    icone->setProperty("espera", espera); // drawn by pintar, in the look's colours
    icones_.append(icone);
    linha->addWidget(icone, 0, Qt::AlignTop);
    auto *rotulo = new PlainLabel(titulo, "sectionTitle", cabecalho);
    rotulo->setObjectName(objectName + QStringLiteral("Titulo"));
    rotulo->setProperty("espera", espera);
    linha->addWidget(rotulo, 1);
    linhas_->addWidget(cabecalho);
    for (const RegistroRecusado &r : registros) {
        auto *texto =
            new PlainLabel(RegistroRecusado::linha(r, RegistroRecusado::Extensao::inteira), nullptr, lista_);
        texto->setObjectName(QStringLiteral("registroLinha"));
        texto->setProperty("espera", espera);
        texto->setTextInteractionFlags(Qt::TextSelectableByMouse);
        linhas_->addWidget(texto);
    }
}

void RegistrosPendentesDialog::pintar() {
    if (!lista_)
        return;
    // Each section's title in its colour: the error's, or the calm one of a wait.
    const QColor erro = AppTheme::current().colors.error;
    const QColor espera = AppTheme::espera();
    for (QLabel *icone : std::as_const(icones_)) {
        const bool daEspera = icone->property("espera").toBool();
        icone->setPixmap((daEspera ? PaintedIcons::clock(espera) : PaintedIcons::syncProblem(erro))
                             .pixmap(kIconSize, kIconSize));
    }
    const QString estilo = QStringLiteral("QLabel#registroLinha { padding: 2px 0 2px 12px; } "
                                          "QLabel[espera=\"false\"][role=\"sectionTitle\"] { color: %1; } "
                                          "QLabel[espera=\"true\"][role=\"sectionTitle\"] { color: %2; }")
                               .arg(erro.name(), espera.name());
    // Set only when it differs: a style sheet set changes the palette again.
    if (lista_->styleSheet() != estilo)
        lista_->setStyleSheet(estilo);
}

QStringList RegistrosPendentesDialog::textos() const {
    QStringList lidos;
    if (!lista_)
        return lidos;
    for (const QLabel *label : lista_->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            lidos.append(label->text());
    return lidos;
}

void RegistrosPendentesDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    placeInsideWindow(*this);
}

void RegistrosPendentesDialog::changeEvent(QEvent *event) {
    QDialog::changeEvent(event);
    // After the application's change of theme is done, not in its midst.
    if (event->type() == QEvent::PaletteChange)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!lista_)
                    return;
                pintar();
                medir();
            },
            Qt::QueuedConnection);
}
