#pragma once

#include "modules/order/services/PedidoLogoSource.h"

#include <QString>
#include <QStringList>

#include <optional>

class DocumentsLocation;
class PreferenceStore;

// The one order logo of the installation: a copy of the chosen file, "logo_pedido.png" in the
// documents folder (the bytes as chosen, whatever their format), and its path in the
// preference "logo_pedido_pdf_path". Documents read the file again every time.
class LogoPedidoService final : public PedidoLogoSource {
public:
    static inline const QString kPreferencia = QStringLiteral("logo_pedido_pdf_path");
    static inline const QString kArquivo = QStringLiteral("logo_pedido.png");

    LogoPedidoService(PreferenceStore &preferencias, DocumentsLocation &documentos);
    // The process-wide service over the default preference store and documents folder.
    static LogoPedidoService &instance();

    std::optional<QString> getLogoPath() const;
    // The stored file's bytes; none without a path, without the file or when it cannot be read.
    std::optional<QByteArray> getLogoBytes() override;
    // Copies the file over the stored copy in one replacement, then stores its path. False on
    // any failure, with the old copy and the preference as they were.
    bool setLogoFromFile(const QString &path);
    // Deletes the stored copy when it is there (errors ignored) and always forgets the path.
    void clearLogo();
    // Removes what a replacement of the logo cut off by a crash or a kill left beside it in the
    // documents folder ("logo_pedido.png.gravando-Xk3p9Q"), with a log line each: only a plain file
    // of this user under such a name, never through a link (DurableFiles::removeCutWrites). At the
    // application's start, which holds the data directory (its own replacements are not under way).
    // Answers the paths removed.
    QStringList removeCutWrites();

private:
    PreferenceStore &preferencias_;
    DocumentsLocation &documentos_;
};
