#include "platform/ProcessControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cstdlib>
#include <stdexcept>

QString SystemProcessControl::executablePath() const {
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

QStringList SystemProcessControl::arguments() const {
    return QCoreApplication::arguments().mid(1);
}

QString SystemProcessControl::workingDirectory() const {
    return QDir::currentPath();
}

void SystemProcessControl::startDetached(const QString &program, const QStringList &arguments,
                                         const QString &workingDirectory) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    if (!process.startDetached())
        throw std::runtime_error(QStringLiteral("Não foi possível iniciar %1: %2")
                                     .arg(program, process.errorString())
                                     .toStdString());
}

void SystemProcessControl::exitProcess(int code) {
    // Leaving the event loops lets main() return and Qt clean up; without a running loop
    // there is nothing to return to.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(code);
    else
        std::exit(code);
}

void SystemProcessControl::closeApplication() {
    QCoreApplication::quit();
}
