#pragma once

// Small helpers shared by the test programs: the program's message texts as a box shows them.

#include "EComPort.h"
#include "TComPort.h"

#include <QString>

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
