#pragma once

// Small helpers shared by the test programs: the program's message texts as a box shows them,
// and what the process costs.

#include "Exception.h"
#include "TComPort.h"

#include <QString>
#include <sys/resource.h>

namespace Texts {
inline const QString FailureTitle = "Erreur durant la transmission.";
inline const QString FailureText = "Un octet attendu n'a jamais été reçu. Vérifiez si la carte "
                                   "est branchée et alimentée ou appuyez sur le bouton de RESET.";
inline const QString BusyTitle = "On vient d'éviter une erreur!!!";
inline const QString BusyText = "Il faut laisser le temps à la carte d'interroger le(s) "
                                "esclave(s) et de finir de répondre.";
} // namespace Texts

// The message of the error that opening `port` raised, empty when it opened.
inline QString OpenError(TComPort &port) {
    try {
        port.Open();
    } catch (const EComPort &error) {
        return error.Message();
    }
    return {};
}

// CPU time used by this process so far, user and system, in milliseconds.
inline qint64 CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}
