/* Holds a file open as a viewer may: for reading, sharing it for reading only, so that no other
 * program may write, replace or delete it meanwhile.
 *   file_holder FILE
 * Prints "tenu" once it holds FILE (exit 1 if it cannot), then holds it until a line or the end
 * of its standard input comes. */
#include <stdio.h>
#include <windows.h>

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage : file_holder FICHIER\n");
        return 2;
    }
    const HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "file_holder : %s : erreur %lu\n", argv[1], GetLastError());
        return 1;
    }
    printf("tenu\n");
    fflush(stdout);
    char line[16];
    (void)fgets(line, sizeof line, stdin);
    CloseHandle(file);
    return 0;
}
