/*
 * Holds the French result texts as plain char arrays; accents take several bytes in UTF-8, so
 * decode before counting or cutting characters.
 */
#include "WindowText.h"

namespace WindowText {
const char SuccessStatus[] = "Transmission effectuée.";
const char FailureStatus[] = "Erreur durant la transmission.";
const char FailureTitle[] = "Erreur durant la transmission.";
const char FailureText[] = "Un octet attendu n'a jamais été reçu. Vérifiez si la carte est "
                           "branchée et alimentée ou appuyez sur le bouton de RESET.";
} // namespace WindowText
