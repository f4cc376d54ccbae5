/*
 * Turns options of the form "--name=value" into a stored setup and copies that setup to a board
 * simulator. Each call to apply takes one option, splits it at the equals sign and offers it in
 * turn to the groups of flags, texts, numbers and board values, which all write to the same
 * setup_. An empty string means that the option was accepted; anything else is a message in French
 * for the user. Nothing reaches a simulator until applyTo is called, so options given later need
 * another call to take effect.
 */
#include "BoardCommandLine.h"

#include "BoardSimulator.h"

#include <array>
#include <charconv>

namespace {

// One hour in milliseconds (3600 × 1000). It also caps the counts given to "short" and "garbage",
// which go through the same check.
constexpr int maxMs = 3600000;

// The whole text must be the number: from_chars stops at the first foreign character, so "12a"
// ends before the end of the text and is refused. Empty text, a leading space or "+", and a number
// too large for int are refused too.
std::optional<int> toInt(std::string_view text, int min, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

// Takes exactly two hex digits, in either case. The size check refuses "5" and "05A"; the end
// check refuses "5G", where parsing stops after one digit.
std::optional<std::uint8_t> toHexByte(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.size() != 2 || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// A bare name such as "--silent" means on. "--silent=" has a value, though an empty one, and is
// refused.
std::optional<bool> toSwitch(std::string_view value, bool hasValue) {
    if (!hasValue || value == "on" || value == "1")
        return true;
    if (value == "off" || value == "0")
        return false;
    return std::nullopt;
}

// Reads \r, \n, \t, \\ and \xHH, so that control characters can be given.
std::optional<std::string> unescape(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            result += text[i];
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the text has none
        // and is refused.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case 'r':
            result += '\r';
            break;
        case 'n':
            result += '\n';
            break;
        case 't':
            result += '\t';
            break;
        case '\\':
            result += '\\';
            break;
        // substr may give fewer than two characters near the end of the text, and toHexByte then
        // refuses them.
        case 'x': {
            const auto byte = toHexByte(text.substr(i + 1, 2));
            if (!byte)
                return std::nullopt;
            result += static_cast<char>(*byte);
            // Skips the two digits; the loop's own step passes the last one. In "\x41B", i goes
            // from 1 (the x) to 3, then to 4, the "B".
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return result;
}

// Reads exactly N bytes separated by commas, or gives nothing at all.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> toByteList(std::string_view text) {
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto comma = text.find(',');
        // A comma must follow each byte but the last. With N = 2, "1A" fails at i = 0 for want of
        // a comma, and "1A,7F,00" fails at i = 1 because one is still there.
        if ((comma == std::string_view::npos) != (i + 1 == N))
            return std::nullopt;
        const auto byte = toHexByte(text.substr(0, comma));
        if (!byte)
            return std::nullopt;
        bytes[i] = *byte;
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    return bytes;
}

// Leading zeros are optional: "9:5" gives 9 and 5. "24:00" is out of range, and "1:2:3" fails
// because "2:3" is not a whole number.
std::optional<ClockTime> toClock(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto hours = toInt(text.substr(0, colon), 0, 23);
    const auto minutes = toInt(text.substr(colon + 1), 0, 59);
    if (!hours || !minutes)
        return std::nullopt;
    return ClockTime{*hours, *minutes};
}

std::string invalid(std::string_view name, std::string_view value) {
    return "valeur invalide pour --" + std::string(name) + " : \"" + std::string(value) + "\"";
}

} // namespace

// Leading dashes are optional, so "short=2" and "--short=2" are the same option. Only the first
// equals sign splits it: "extra=a=b" has the value "a=b".
std::string BoardCommandLine::apply(std::string_view option) {
    while (option.starts_with('-'))
        option.remove_prefix(1);
    const auto equals = option.find('=');
    const bool hasValue = equals != std::string_view::npos;
    const auto name = option.substr(0, equals);
    const auto value = hasValue ? option.substr(equals + 1) : std::string_view{};
    if (name == "help" || name == "h") {
        setup_.help = true;
        return {};
    }
    if (name == "clear") {
        setup_.faults = BoardFaults{};
        return {};
    }
    // Flags come first because they alone may lack a value; the groups after the next check rely
    // on having one. In each group, nullopt means that the name belongs to another group, and a
    // string, even an empty one, ends the search.
    if (auto error = applyFlag(name, value, hasValue))
        return *error;
    if (!hasValue)
        return "option inconnue ou sans valeur : --" + std::string(name);
    if (auto error = applyText(name, value))
        return *error;
    if (auto error = applyNumber(name, value))
        return *error;
    return applyBoard(name, value);
}

std::optional<std::string> BoardCommandLine::applyFlag(std::string_view name,
                                                       std::string_view value, bool hasValue) {
    auto &faults = setup_.faults;
    bool *flag = name == "silent"          ? &faults.silent
                 : name == "one-char-echo" ? &faults.oneCharEcho
                 : name == "lower"         ? &faults.lowerCase
                 : name == "once"          ? &faults.once
                                           : nullptr;
    if (!flag)
        return std::nullopt;
    const auto on = toSwitch(value, hasValue);
    if (!on)
        return invalid(name, value);
    *flag = *on;
    return std::string{};
}

std::optional<std::string> BoardCommandLine::applyText(std::string_view name,
                                                       std::string_view value) {
    auto &faults = setup_.faults;
    if (name == "late") {
        // The last "@" separates the delay, so the text may hold others: "a@b@500" is "a@b" after
        // 500 ms. Without any "@" there is no delay and the option is refused.
        const auto at = value.rfind('@');
        const auto text = unescape(value.substr(0, at));
        const auto delay =
            at == std::string_view::npos ? std::nullopt : toInt(value.substr(at + 1), 0, maxMs);
        // Both parts are checked before either is stored, so a refused option leaves the earlier
        // fault as it was.
        if (!text || !delay)
            return invalid(name, value);
        faults.late = *text;
        faults.lateDelayMs = *delay;
        return std::string{};
    }
    if (name != "wrong-echo" && name != "extra")
        return std::nullopt;
    const auto text = unescape(value);
    if (!text)
        return invalid(name, value);
    if (name == "extra")
        faults.extra = *text;
    else
        faults.wrongEcho = *text;
    return std::string{};
}

std::optional<std::string> BoardCommandLine::applyNumber(std::string_view name,
                                                         std::string_view value) {
    auto &faults = setup_.faults;
    if (name != "short" && name != "char-delay" && name != "garbage")
        return std::nullopt;
    // Only "short" accepts -1, which removes the limit. It differs from 0, which is stored as a
    // limit of zero characters.
    const auto number = toInt(value, name == "short" ? -1 : 0, maxMs);
    if (!number)
        return invalid(name, value);
    if (name == "char-delay")
        faults.charDelayMs = *number;
    else if (name == "garbage")
        faults.garbageBytes = static_cast<std::size_t>(*number);
    else if (*number < 0)
        faults.shortPayload.reset();
    else
        faults.shortPayload = static_cast<std::size_t>(*number);
    return std::string{};
}

// Last group to be asked, so a name that it does not know is an error rather than nullopt.
std::string BoardCommandLine::applyBoard(std::string_view name, std::string_view value) {
    if (name == "ir-byte") {
        setup_.irByte = toHexByte(value);
        return setup_.irByte ? std::string{} : invalid(name, value);
    }
    if (name == "slaves") {
        setup_.slaves = toByteList<6>(value);
        return setup_.slaves ? std::string{} : invalid(name, value);
    }
    if (name == "pressure") {
        // Goes through a local because the setup holds a pair, not an array; a refused value
        // leaves the earlier pair in place.
        const auto bytes = toByteList<2>(value);
        if (bytes)
            setup_.pressure = std::pair{(*bytes)[0], (*bytes)[1]};
        return bytes ? std::string{} : invalid(name, value);
    }
    if (name == "clock") {
        setup_.clock = toClock(value);
        return setup_.clock ? std::string{} : invalid(name, value);
    }
    if (name == "fetch-window" || name == "operand-timeout") {
        const auto ms = toInt(value, 0, maxMs);
        (name == "fetch-window" ? setup_.fetchWindowMs : setup_.operandTimeoutMs) = ms;
        return ms ? std::string{} : invalid(name, value);
    }
    if (name == "link") {
        setup_.linkPath = value;
        return value.empty() ? invalid(name, value) : std::string{};
    }
    return "option inconnue : --" + std::string(name);
}

// The reference shows later changes made by apply and setFaults.
const BoardCommandLine::Setup &BoardCommandLine::setup() const {
    return setup_;
}

// Replaces the whole set of faults; fault options applied afterwards change this new set.
void BoardCommandLine::setFaults(const BoardFaults &faults) {
    setup_.faults = faults;
}

// Faults are passed on every time, so that cleared ones are withdrawn from the simulator too. The
// other values are passed only if set, which leaves the simulator's own in force otherwise. The
// help flag and the link path are not passed: they are read through setup().
void BoardCommandLine::applyTo(BoardSimulator &simulator) const {
    simulator.setFaults(setup_.faults);
    if (setup_.irByte)
        simulator.setIrByte(*setup_.irByte);
    if (setup_.slaves)
        simulator.setSlaveStates(*setup_.slaves);
    if (setup_.pressure)
        simulator.setPressure(setup_.pressure->first, setup_.pressure->second);
    if (setup_.clock)
        simulator.setFixedClock(setup_.clock);
    if (setup_.fetchWindowMs)
        simulator.setFetchWindowMs(*setup_.fetchWindowMs);
    if (setup_.operandTimeoutMs)
        simulator.setOperandTimeoutMs(*setup_.operandTimeoutMs);
}

// The raw string keeps the backslashes of \r and \xHH as typed. Values in brackets, such as 5A for
// --ir-byte, are only text here: apply and applyTo do not supply them.
std::string BoardCommandLine::usage() {
    return R"(Usage : velanor-board [OPTIONS]
Simule la carte gestion au bout d'un pseudo-terminal. La première ligne affichée
est le chemin du port à ouvrir ; suivent les échanges. Ctrl+C pour arrêter.

Pannes (aussi tapables pendant l'exécution, une par ligne, ex. « short=2 ») :
  --silent               ne répond plus rien
  --wrong-echo=TEXTE     renvoie TEXTE au lieu de l'écho
  --one-char-echo        n'envoie que le premier caractère de l'écho
  --short=K              n'envoie que les K premiers caractères après l'écho (-1 : normal)
  --lower                chiffres hexadécimaux en minuscules
  --extra=TEXTE          ajoute TEXTE juste après la réponse
  --late=TEXTE@MS        envoie TEXTE MS millisecondes après la fin de l'échange
  --char-delay=MS        attend MS millisecondes avant chaque caractère envoyé
  --garbage=N            N octets aléatoires avant la prochaine réponse (une fois)
  --once                 les pannes ne valent que pour le prochain échange
  --clear                retire toutes les pannes
  Les options sans valeur acceptent =on / =off. TEXTE comprend \r \n \t \\ \xHH.

Carte :
  --ir-byte=HH           octet reçu par infrarouge (5A)
  --slaves=HH,HH,HH,HH,HH,HH   états des esclaves (01,01,00,01,00,00)
  --pressure=HH,HH       grondement et pression (1A,7F)
  --clock=HH:MM          heure fixe au lieu de l'heure locale
  --fetch-window=MS      attente après un « 0 » seul avant la lecture infrarouge (100)
  --operand-timeout=MS   abandonne un échange incomplet après MS ms (0 : jamais)
  --link=CHEMIN          crée un lien symbolique CHEMIN vers le port (retiré à la fin)
  --help                 affiche cette aide
)";
}
