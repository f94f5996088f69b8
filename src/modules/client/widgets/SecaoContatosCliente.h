#pragma once

#include <QWidget>

class PagedCardView;
class QLabel;

// The frame of a contact section of the client form (phones, e-mails): the heading with its add
// button, the hint shown while the list is empty, and the pages of cards, one entry a page.
class SecaoContatosCliente : public QWidget {
    Q_OBJECT
public:
    int paginaAtual() const;

protected:
    struct Nomes {
        QString secao;   // the section's object name
        QString vazio;   // the empty hint's
        QString paginas; // the pages'
    };
    struct Textos {
        QString titulo;
        QString adicionar; // the add button's tool tip
        QString vazio;
    };
    SecaoContatosCliente(const Nomes &nomes, const Textos &textos, QWidget *parent);

    // The add button's work: a new entry of the client.
    virtual void adicionar() = 0;

    QLabel *const vazio_;
    PagedCardView *const paginas_;
};
