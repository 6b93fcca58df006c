# ns per pixel of the floor, the module and the literal renderer per setting,
# one panel per frame size. Called by bench/run.sh with
#   gnuplot -e "small=FILE; large=FILE; output=FILE" bench/ns_per_pixel.gp
# where small and large are the renderer table's rows (no header) of one frame size.
set terminal pngcairo size 1400,900 font "DejaVu Sans,11"
set output output
set datafile separator "\t"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set boxwidth 0.9
set ylabel "ns per pixel (median repetition)"
set yrange [0:*]
set offsets 0, 0, 1.5, 0
set grid ytics
set key top center horizontal
set xtics rotate by -35 left
set multiplot layout 2,1
set title "1920x1080, through fetchLine and one storePixel call per pixel"
plot small using 3:xtic(2) title "floor (same host calls, no arithmetic)" lc rgb "#9e9e9e", \
     '' using 4 title "module" lc rgb "#1f77b4", \
     '' using 5 title "literal renderer" lc rgb "#d62728"
set title "3840x2160"
plot large using 3:xtic(2) title "floor (same host calls, no arithmetic)" lc rgb "#9e9e9e", \
     '' using 4 title "module" lc rgb "#1f77b4", \
     '' using 5 title "literal renderer" lc rgb "#d62728"
unset multiplot
