/*
 * Builds the shared frame of a contact section and leaves its content to the derived class, which
 * fills paginas_ and implements adicionar(). All child widgets are parented to the section, so Qt
 * deletes them with it.
 */
#include "modules/client/widgets/SecaoContatosCliente.h"

#include "modules/client/widgets/ClienteSecaoHeader.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PagedCardView.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace ThemeMetrics;

SecaoContatosCliente::SecaoContatosCliente(const Nomes &nomes, const Textos &textos, QWidget *parent)
    : QWidget(parent)
    , vazio_(new QLabel(textos.vazio, this))
    , paginas_(new PagedCardView(this)) {
    setObjectName(nomes.secao);
    auto *header = new ClienteSecaoHeader(textos.titulo, textos.adicionar, this);
    // The lambda makes a virtual call at click time, when the derived object is complete;
    // adicionar() is pure here and must not be called from this constructor.
    connect(header, &ClienteSecaoHeader::adicionar, this, [this] { adicionar(); });
    vazio_->setObjectName(nomes.vazio);
    vazio_->setProperty("role", "hint");
    vazio_->setAlignment(Qt::AlignCenter);
    paginas_->setObjectName(nomes.paginas);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceS);
    layout->addWidget(header);
    layout->addWidget(vazio_);
    layout->addWidget(paginas_);
}

int SecaoContatosCliente::paginaAtual() const {
    return paginas_->currentIndex();
}
