#pragma once

#include <QString>

// Every error the user reads, in one shape on the standard error: "velanor-cli : " and then the
// text, which names what failed first, "FICHIER : raison" or "PORT : raison", the system's
// reason in the user's language.
void ReportError(const QString &text);
