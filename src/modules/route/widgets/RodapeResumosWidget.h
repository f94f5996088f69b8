#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>

#include <functional>
#include <optional>

class QLabel;

// The dark footer of the route run: four counters (pending, attended, not attended, skipped)
// that also choose the list filter. Tapping the active filter's counter again clears it; the
// skipped counter opens the skipped clients, and only while there are any.
class RodapeResumosWidget : public QFrame {
    Q_OBJECT
public:
    RodapeResumosWidget(int pendentes, int atendidos, int naoAtendidos, int pulados,
                        std::optional<QString> filtroAtivo,
                        std::function<void(std::optional<QString>)> onFiltroSelecionado,
                        std::function<void()> onVerPulados, QWidget *parent = nullptr);

    // One counter; objectName "tile_pendente", "tile_atendido", "tile_nao_atendido", "tile_pulado".
    class Tile : public QFrame {
    public:
        Tile(QIcon (*icone)(const QColor &), const QColor &cor, bool selecionado, const QString &rotulo,
             int contagem, std::function<void()> onTap, QWidget *parent);
        QColor cor() const { return cor_; }
        bool selecionado() const { return selecionado_; }
        QString rotulo() const { return rotulo_; }
        int contagem() const { return contagem_; }
        void tap();

    protected:
        void mouseReleaseEvent(QMouseEvent *event) override;

    private:
        QColor cor_;
        bool selecionado_;
        QString rotulo_;
        int contagem_;
        std::function<void()> onTap_;
    };

    Tile *tile(const QString &chave) const;
};
