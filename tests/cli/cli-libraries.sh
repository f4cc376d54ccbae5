#!/bin/sh
# velanor-cli loads Qt Core and nothing of the desktop: no Qt Gui or Widgets, no OpenGL, X11,
# xcb, fontconfig, freetype or D-Bus, so that a machine without a screen need not have them.
# Usage: cli-libraries.sh PROGRAM
libraries=$(ldd "$1") || exit 1
echo "$libraries"
echo "$(echo "$libraries" | wc -l) libraries"
desktop=$(echo "$libraries" |
    grep -E 'libQt6(Gui|Widgets|OpenGL|DBus|XcbQpa)|libGL|libEGL|libOpenGL|libX11|libxcb|libfontconfig|libfreetype|libdbus')
if [ -n "$desktop" ]; then
    echo "FAIL : $1 loads libraries of the desktop:"
    echo "$desktop"
    exit 1
fi
echo "$libraries" | grep -q 'libQt6Core\.so' || { echo "FAIL : no Qt Core?"; exit 1; }
