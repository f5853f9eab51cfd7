#include "RW/RWDBConnection.h"

#include "RW/RWDBDatabase.h"

#include <soci/soci.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view blanks = " \t\r\n";
constexpr std::string_view cover = "***";
constexpr auto nowhere = std::string_view::npos;

// A parameter with one of these in its name, which may be mistyped, is a secret, or the place of
// one.
constexpr std::string_view secretWords[] = {"pas", "pwd", "secret", "word", "key", "token"};

// The parameters whose values may be shown: those of the drivers that hold no secret.
constexpr std::string_view plainNames[] = {"application_name",
                                           "channel_binding",
                                           "client_encoding",
                                           "connect_timeout",
                                           "db",
                                           "dbname",
                                           "gssencmode",
                                           "host",
                                           "hostaddr",
                                           "keepalives",
                                           "keepalives_count",
                                           "keepalives_idle",
                                           "keepalives_interval",
                                           "krbsrvname",
                                           "options",
                                           "port",
                                           "readonly",
                                           "requirepeer",
                                           "service",
                                           "shared_cache",
                                           "sslcert",
                                           "sslcrl",
                                           "sslkey",
                                           "sslmode",
                                           "sslrootcert",
                                           "synchronous",
                                           "target_session_attrs",
                                           "tcp_user_timeout",
                                           "timeout",
                                           "user",
                                           "vfs"};

enum class ParameterKind { none, plain, unknown, secret };

// A parameter in a text: the positions of its name, of its value and of what follows.
struct Parameter {
    ParameterKind kind = ParameterKind::none;
    std::size_t name = nowhere;
    std::size_t value = nowhere;
    std::size_t end = nowhere;
};

ParameterKind kindOf(std::string_view name) {
    constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz0123456789_.-";
    if (std::find(std::begin(plainNames), std::end(plainNames), name) != std::end(plainNames)) {
        return ParameterKind::plain;
    }
    if (std::any_of(std::begin(secretWords), std::end(secretWords),
                    [&](std::string_view word) { return name.find(word) != nowhere; })) {
        return ParameterKind::secret;
    }
    // Else the equals sign is within a path or the like.
    return name.empty() || name.find_first_not_of(letters) != nowhere ? ParameterKind::none
                                                                      : ParameterKind::unknown;
}

// The parameter with that equals sign, without its end. The text is in small letters.
Parameter parameterAt(std::string_view text, std::size_t equals) {
    constexpr std::string_view before = " \t\r\n&;?\"'";
    Parameter found;
    auto const nameEnd = text.substr(0, equals).find_last_not_of(blanks) + 1; // 0 if there is none
    found.name = text.substr(0, nameEnd).find_last_of(before) + 1;            // likewise
    if (auto const scheme = text.substr(0, nameEnd).rfind("://"); scheme != nowhere) {
        found.name = std::max(found.name, scheme + 3);
    }
    found.kind = found.name < nameEnd ? kindOf(text.substr(found.name, nameEnd - found.name))
                                      : ParameterKind::none;
    found.value = std::min(text.find_first_not_of(blanks, equals + 1), text.size());
    return found;
}

// The kind of the parameter whose name begins there.
ParameterKind kindAt(std::string_view text, std::size_t at) {
    auto const nameEnd = text.find_first_of("= \t\r\n", at);
    auto const equals = text.find_first_not_of(blanks, nameEnd);
    return equals == nowhere || text[equals] != '=' ? ParameterKind::none
                                                    : kindOf(text.substr(at, nameEnd - at));
}

// The next position that isn't within quotes that open there and isn't escaped by a backslash.
std::size_t skipQuoted(std::string_view text, std::size_t at) {
    char const quote = text[at];
    if (quote == '"' || quote == '\'') {
        for (++at; at < text.size() && text[at] != quote;) {
            at += text[at] == '\\' ? 2 : 1;
        }
    }
    return std::min(at + (quote == '\\' ? 2 : 1), text.size());
}

// Where a value that is to be covered ends. A secret with unquoted, unescaped blanks extends up to
// a plain parameter, any other value up to any parameter.
std::size_t endOfValue(std::string_view text, Parameter const& parameter) {
    constexpr std::string_view separators = " \t\r\n&;";
    auto const endsAt = [&](std::size_t at) {
        if (separators.find(text[at]) == nowhere) {
            return false;
        }
        auto const next = kindAt(text, at + 1);
        return next == ParameterKind::plain ||
               (next != ParameterKind::none && parameter.kind != ParameterKind::secret);
    };
    auto end = parameter.value;
    while (end < text.size() && !endsAt(end)) {
        end = skipQuoted(text, end);
    }
    return end;
}

// The parameters whose values may not be shown: the secrets, and in a connection string all that
// aren't plain.
std::vector<Parameter> parametersToCover(std::string const& text, bool isConnection) {
    std::string lowered(text);
    std::transform(text.begin(), text.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::vector<Parameter> found;
    std::size_t done = 0;
    for (auto equals = lowered.find('='); equals != nowhere; equals = lowered.find('=', done)) {
        done = equals + 1;
        auto parameter = parameterAt(lowered, equals);
        if (parameter.kind == ParameterKind::secret ||
            (parameter.kind == ParameterKind::unknown && isConnection)) {
            parameter.end = endOfValue(lowered, parameter);
            done = parameter.end;
            found.push_back(parameter);
        }
    }
    return found;
}

std::string withParametersCovered(std::string const& text, bool isConnection) {
    std::string result;
    std::size_t done = 0;
    for (auto const& parameter : parametersToCover(text, isConnection)) {
        result.append(text, done, parameter.value - done).append(cover);
        done = parameter.end;
    }
    return result.append(text, done);
}

// The password of an address like kind://user:password@server/name.
std::string withAddressCovered(std::string text) {
    auto const at = text.rfind('@');
    auto colon = text.find(':');
    while (colon < at && text.compare(colon, 3, "://") == 0) {
        colon = text.find(':', colon + 1);
    }
    return at != nowhere && colon < at ? text.replace(colon + 1, at - colon - 1, cover) : text;
}

std::string withoutBlanks(std::string text) {
    std::erase_if(text, [](char c) { return blanks.find(c) != nowhere; });
    return text;
}

// Drivers repeat parameters, and quote what they don't understand, and some leave out its blanks.
// Covers the parameters that the shown connection string has covered, and each quoted piece of the
// given one that isn't in the shown one.
std::string withPiecesCovered(std::string text, std::string const& connection,
                              std::string const& shownConnection) {
    for (auto const& parameter : parametersToCover(connection, true)) {
        auto const piece = connection.substr(parameter.name, parameter.end - parameter.name);
        auto const valueStart = parameter.value - parameter.name;
        for (auto at = text.find(piece); at != nowhere; at = text.find(piece, at + valueStart)) {
            text.replace(at + valueStart, piece.size() - valueStart, cover);
        }
    }
    auto const given = withoutBlanks(connection);
    auto const shown = withoutBlanks(shownConnection);
    for (char const quote : {'"', '\''}) {
        for (auto open = text.find(quote); open != nowhere; open = text.find(quote, open + 1)) {
            auto const close = text.find(quote, open + 1);
            auto const length = close == nowhere ? 0 : close - open - 1;
            auto const piece = withoutBlanks(text.substr(open + 1, length));
            if (given.find(piece) != nowhere && shown.find(piece) == nowhere) {
                text.replace(open + 1, length, cover);
            }
        }
    }
    return text;
}

} // namespace

RWDBConnection::RWDBConnection(RWCString const& connectionString)
    : shownTextM(withAddressCovered(withParametersCovered(connectionString.str(), true))) {
    try {
        sessionM = std::make_shared<soci::session>(connectionString.str());
    } catch (std::exception const& error) {
        auto const& text = connectionString.str();
        auto const& shown = shownTextM.str();
        statusM =
            RWDBStatus("cannot open the database '" + shown + "': " +
                       withParametersCovered(withPiecesCovered(error.what(), text, shown), false));
    }
}

RWDBDatabase RWDBConnection::database() const {
    return RWDBDatabase(*this);
}

void RWDBConnection::beginSnapshot() {
    if (!isValid()) {
        return;
    }
    try {
        sessionM->begin();
        // SQLite always has this level, and no statement for it.
        if (sessionM->get_backend_name() != "sqlite3") {
            *sessionM << "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ";
        }
    } catch (std::exception const& error) {
        statusM = RWDBStatus(error.what());
    }
}
