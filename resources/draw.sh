#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the player's pictures with ImageMagick. The results are committed, so
# building never needs this script; run it again only to change a picture.
set -euo pipefail
cd "$(dirname "$0")"

ground='#6f86a6'   # the grey-blue of the corner glyphs

# The skin and the corner glyphs were drawn as JPEG pictures, whose look
# they keep; they are stored as PNG, decoded, so that the program needs no
# JPEG decoder. $1: the picture's name; the drawing comes on standard input.
keep_as_png() {
    convert jpg:- -strip -define png:exclude-chunks=date,time png24:"$1"
}

# Skin: a diagonal gradient from white to light yellow-green, crossed near the
# bottom by a darker olive band five pixels high with one light row below it.
convert -size 336x160 -define gradient:direction=SouthEast gradient:'#ffffff-#d4e79a' \
    -fill '#6d7b2c' -draw 'rectangle 0,154 335,158' \
    -fill '#eef5cf' -draw 'rectangle 0,159 335,159' \
    -strip -quality 92 -sampling-factor 1x1 jpg:- | keep_as_png skin.png

# Minimise glyph: a white bar across rows 10 to 12.
convert -size 23x22 xc:"$ground" -fill white -draw 'rectangle 0,10 22,12' \
    -strip -quality 95 -sampling-factor 1x1 jpg:- | keep_as_png minimise.png

# Close glyph: a white cross from corner to corner.
convert -size 23x22 xc:"$ground" -stroke white -strokewidth 2 \
    -draw 'line 0,0 22,21' -draw 'line 22,0 0,21' \
    -strip -quality 95 -sampling-factor 1x1 jpg:- | keep_as_png close.png

# Program icon, 16 and 32 pixels in 16 colours: a green note on the black of
# the display panel.
for size in 16 32; do
    s=$((size - 1))
    convert -size ${size}x${size} xc:none \
        -fill '#000000' -draw "roundrectangle 0,0 $s,$s $((size / 5)),$((size / 5))" \
        -fill '#00ff00' -stroke '#00ff00' \
        -draw "ellipse $((size * 11 / 32)),$((size * 23 / 32)) $((size * 5 / 32)),$((size * 4 / 32)) 0,360" \
        -draw "rectangle $((size * 15 / 32)),$((size * 6 / 32)) $((size * 16 / 32)),$((size * 23 / 32))" \
        -draw "polygon $((size * 16 / 32)),$((size * 6 / 32)) $((size * 25 / 32)),$((size * 10 / 32)) $((size * 16 / 32)),$((size * 13 / 32))" \
        -colors 16 -strip "icon-$size.png"
done

# The maker's logo for the about window: a 225 by 65 24-bit bitmap.
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
regular=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
convert -size 225x65 xc:white \
    -fill '#80e000' -draw 'roundrectangle 6,8 58,56 10,10' \
    -fill white -font "$bold" -pointsize 34 -draw "text 17,46 'R'" \
    -fill '#4a7d00' -font "$bold" -pointsize 30 -draw "text 68,40 'Ruvo'" \
    -fill '#0088ff' -font "$regular" -pointsize 12 -draw "text 70,56 'SOFTWARE STUDIO'" \
    -type TrueColor -strip BMP3:logo.bmp

# The icon for the desktop's application menu, at the sizes of the icon theme.
for size in 48 256; do
    s=$((size - 1))
    convert -size ${size}x${size} xc:none \
        -fill '#000000' -draw "roundrectangle 0,0 $s,$s $((size / 5)),$((size / 5))" \
        -fill '#00ff00' -stroke '#00ff00' -strokewidth $((size / 48)) \
        -draw "ellipse $((size * 11 / 32)),$((size * 23 / 32)) $((size * 5 / 32)),$((size * 4 / 32)) 0,360" \
        -draw "rectangle $((size * 15 / 32)),$((size * 6 / 32)) $((size * 16 / 32)),$((size * 23 / 32))" \
        -draw "polygon $((size * 16 / 32)),$((size * 6 / 32)) $((size * 25 / 32)),$((size * 10 / 32)) $((size * 16 / 32)),$((size * 13 / 32))" \
        -strip "icon-$size.png"
done
