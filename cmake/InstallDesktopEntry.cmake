# Runs at install time, when CMAKE_INSTALL_PREFIX is the folder the program is installed into (cmake --install
# --prefix). Installs the desktop entry, which starts that installed program, and its icons.
#
# Where: a desktop finds entries and icons in the applications/ and icons/ folders of its XDG data folders, the
# user's ($XDG_DATA_HOME, by default ~/.local/share) first, then $XDG_DATA_DIRS (/usr/local/share, /usr/share).
# The program is installed as one folder, with its data beside it, not as a usual <prefix>/bin + <prefix>/share tree:
# - a prefix inside the user's home (scripts/run's ~/.local/share/inventory) is that user's own install, so its
#   entry goes to the user's data folder, where that user's menu finds it;
# - any other prefix (/usr/local, /opt/inventory) gets <prefix>/share, the place a system-wide install uses;
# - INVENTORY_XDG_DATA_DIR, set when configuring, overrides both.
# Variables from the build: INVENTORY_XDG_DATA_DIR, INVENTORY_DESKTOP_TEMPLATE, INVENTORY_ICON_DIR,
# INVENTORY_ICON_SIZES, INVENTORY_STAGING_DIR.

set(program_dir "${CMAKE_INSTALL_PREFIX}")
cmake_path(NORMAL_PATH program_dir)
string(REGEX REPLACE "(.)/$" "\\1" program_dir "${program_dir}")

if(INVENTORY_XDG_DATA_DIR)
    set(data_dir "${INVENTORY_XDG_DATA_DIR}")
else()
    set(data_dir "${program_dir}/share")
    if(DEFINED ENV{HOME} AND IS_ABSOLUTE "$ENV{HOME}" AND NOT "$ENV{HOME}" STREQUAL "/")
        set(home "$ENV{HOME}")
        cmake_path(IS_PREFIX home "${program_dir}" NORMALIZE in_home)
        if(in_home)
            if(DEFINED ENV{XDG_DATA_HOME} AND IS_ABSOLUTE "$ENV{XDG_DATA_HOME}")
                set(data_dir "$ENV{XDG_DATA_HOME}")
            else()
                set(data_dir "${home}/.local/share")
            endif()
        endif()
    endif()
endif()

if(program_dir MATCHES "[\n\r]")
    message(WARNING "No desktop entry: a desktop entry cannot name a program folder with a line break in it.")
    return()
endif()

# Exec takes the program as one argument: quoted, with ", `, $ and \ escaped and % doubled; every value then escapes
# \ once more as a desktop-entry string. (GLib's launchers look for the program before undoubling %, so they cannot
# start one in a folder whose name has a % in it; others can.)
set(program "${program_dir}/inventory")
string(REPLACE "\\" "\\\\" quoted "${program}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
string(REPLACE "\\" "\\\\" DESKTOP_EXEC "\"${quoted}\"")
string(REPLACE "\\" "\\\\" DESKTOP_TRY_EXEC "${program}")
string(REPLACE "\\" "\\\\" DESKTOP_PATH "${program_dir}")
configure_file("${INVENTORY_DESKTOP_TEMPLATE}" "${INVENTORY_STAGING_DIR}/inventory.desktop" @ONLY)

file(INSTALL "${INVENTORY_STAGING_DIR}/inventory.desktop" DESTINATION "${data_dir}/applications")
foreach(size IN LISTS INVENTORY_ICON_SIZES)
    file(INSTALL "${INVENTORY_ICON_DIR}/${size}x${size}/apps/inventory.png"
         DESTINATION "${data_dir}/icons/hicolor/${size}x${size}/apps")
endforeach()

# An icon cache made earlier in that folder would hide the new icon until it is brought up to date.
set(icon_theme "$ENV{DESTDIR}${data_dir}/icons/hicolor")
if(EXISTS "${icon_theme}/icon-theme.cache")
    find_program(GTK_UPDATE_ICON_CACHE gtk-update-icon-cache)
    if(GTK_UPDATE_ICON_CACHE)
        execute_process(COMMAND "${GTK_UPDATE_ICON_CACHE}" --quiet --force --ignore-theme-index "${icon_theme}")
    else()
        file(TOUCH_NOCREATE "${icon_theme}")
    endif()
endif()
