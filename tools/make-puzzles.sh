#!/bin/sh
# Remakes content/properties/puzzles.xml from the pictures under content-src/puzzles/ (the
# list there gives their order, sizes and names) and writes a preview sheet of each set
# to build/puzzle-previews/. Needs rsvg-convert and a built build/tools/puzzlegen.
set -e
cd "$(dirname "$0")/.."
mkdir -p build/puzzle-previews
exec build/tools/puzzlegen --tiles content/images/game/ArtTiles.png --cels 24 --shades 4 \
    --list content-src/puzzles/puzzles.list --out content/properties/puzzles.xml \
    --previews build/puzzle-previews
