/* Reads and writes INI files with the Windows profile functions, for the tests that compare
 * Velanor's reading and writing with them. One command a line on standard input, its answer
 * on one line of standard output; every byte string is in hexadecimal, so that any byte passes:
 *   A                                 -> the ANSI code page's number
 *   G <file> <section> <key>          -> "-" when the key gives nothing, else "<bytes> <utf-8>":
 *                                        what GetPrivateProfileStringA gives, and that text
 *                                        converted from the ANSI code page
 *   S <file> <section> <key> <value>  -> 1 or 0: whether WritePrivateProfileStringA succeeded
 */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

enum { Large = 1 << 17 };

static char *FromHex(const char *hex) {
    const size_t n = strlen(hex) / 2;
    char *bytes = malloc(n + 1);
    for (size_t i = 0; i < n; ++i) {
        unsigned byte = 0;
        sscanf(hex + 2 * i, "%2x", &byte);
        bytes[i] = (char)byte;
    }
    bytes[n] = '\0';
    return bytes;
}

static void PrintHex(const char *bytes, size_t n) {
    if (n == 0)
        putchar('.'); /* an empty string, as one word */
    for (size_t i = 0; i < n; ++i)
        printf("%02x", (unsigned char)bytes[i]);
}

static void Get(const char *file, const char *section, const char *key) {
    /* A default that no file holds tells a missing key from an empty value. */
    static const char absent[] = "\x01\x02"
                                 "absent"
                                 "\x02\x01";
    static char value[Large];
    static WCHAR wide[Large];
    static char utf8[4 * Large];
    const DWORD n = GetPrivateProfileStringA(section, key, absent, value, Large, file);
    if (strcmp(value, absent) == 0) {
        puts("-");
        return;
    }
    const int w = MultiByteToWideChar(CP_ACP, 0, value, (int)n, wide, Large);
    const int u = WideCharToMultiByte(CP_UTF8, 0, wide, w, utf8, sizeof utf8, NULL, NULL);
    PrintHex(value, n);
    putchar(' ');
    PrintHex(utf8, (size_t)u);
    putchar('\n');
}

int main(void) {
    static char line[8 * Large];
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    while (fgets(line, sizeof line, stdin)) {
        char *words[5] = {0};
        int count = 0;
        for (char *word = strtok(line, " \r\n"); word && count < 5; word = strtok(NULL, " \r\n"))
            words[count++] = word;
        if (count == 1 && strcmp(words[0], "A") == 0) {
            printf("%u\n", GetACP());
        } else if (count == 4 && strcmp(words[0], "G") == 0) {
            char *file = FromHex(words[1]), *section = FromHex(words[2]), *key = FromHex(words[3]);
            Get(file, section, key);
            free(file), free(section), free(key);
        } else if (count == 5 && strcmp(words[0], "S") == 0) {
            char *file = FromHex(words[1]), *section = FromHex(words[2]), *key = FromHex(words[3]);
            char *value = strcmp(words[4], ".") == 0 ? calloc(1, 1) : FromHex(words[4]);
            printf("%d\n", WritePrivateProfileStringA(section, key, value, file) ? 1 : 0);
            free(file), free(section), free(key), free(value);
        } else {
            printf("? unknown command\n");
        }
        fflush(stdout);
    }
    return 0;
}
