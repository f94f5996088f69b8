/*
 * Answers questions about the running process through Qt and starts or ends processes. The queries
 * keep no state and read Qt's current values on each call. Ending has two routes: exitProcess
 * carries an exit code, closeApplication asks Qt to quit.
 */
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
    // Links are resolved; the result is also empty when the file no longer exists at that path.
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

QStringList SystemProcessControl::arguments() const {
    return QCoreApplication::arguments().mid(1);
}

QString SystemProcessControl::workingDirectory() const {
    return QDir::currentPath();
}

void SystemProcessControl::startDetached(const QString &program, const QStringList &arguments,
                                         const QString &workingDirectory, const QStringList &environment) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    // With no extra entries the child simply inherits this process's environment.
    if (!environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Splits at the first "=" only: "A=b=c" sets A to "b=c". An entry replaces an inherited
        // variable of the same name.
        for (const QString &entry : environment)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(env);
    }
    if (!process.startDetached())
        throw std::runtime_error(QStringLiteral("Não foi possível iniciar %1: %2")
                                     .arg(program, process.errorString())
                                     .toStdString());
}

// May return to the caller: QCoreApplication::exit only tells the loop to stop, whereas std::exit
// does not come back.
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
