set terminal pngcairo size 1120,520 font 'sans,10'
set output 'bench/results/sweep.png'
set datafile missing '?'
set logscale xy
set grid
set key bottom right
set yrange [*:180]
set xrange [4:250]
set xlabel 'numVars (numConstraints = 2 x numVars)'
set ylabel 'median wall time per problem (s)'
set multiplot layout 1,2
set title 'numBlocks = 1 (x: timed out, 60 s per problem)'
set arrow 1 from graph 0, first 60 to graph 1, first 60 nohead dt 2 lc rgb 'gray'
plot 'bench/results/sweep-b1.dat' using 1:2 with linespoints lw 2 pt 7 lc rgb '#1f77b4' title 'lrabench', 'bench/results/sweep-b1.dat' using 1:3 with linespoints lw 2 pt 5 lc rgb '#ff7f0e' title 'lrabench-exact', 'bench/results/sweep-b1.dat' using 1:4 with linespoints lw 2 pt 9 lc rgb '#2ca02c' title 'z3', 'bench/results/sweep-b1.dat' using 1:5 with linespoints lw 2 pt 11 lc rgb '#d62728' title 'cvc5', 'bench/results/sweep-b1.dat' using 1:6 with points pt 2 ps 2 lw 2 lc rgb '#1f77b4' notitle, 'bench/results/sweep-b1.dat' using 1:7 with points pt 2 ps 2 lw 2 lc rgb '#ff7f0e' notitle, 'bench/results/sweep-b1.dat' using 1:8 with points pt 2 ps 2 lw 2 lc rgb '#2ca02c' notitle, 'bench/results/sweep-b1.dat' using 1:9 with points pt 2 ps 2 lw 2 lc rgb '#d62728' notitle
set title 'numBlocks = 10 (x: timed out, 60 s per problem)'
set arrow 1 from graph 0, first 60 to graph 1, first 60 nohead dt 2 lc rgb 'gray'
plot 'bench/results/sweep-b10.dat' using 1:2 with linespoints lw 2 pt 7 lc rgb '#1f77b4' title 'lrabench', 'bench/results/sweep-b10.dat' using 1:3 with linespoints lw 2 pt 5 lc rgb '#ff7f0e' title 'lrabench-exact', 'bench/results/sweep-b10.dat' using 1:4 with linespoints lw 2 pt 9 lc rgb '#2ca02c' title 'z3', 'bench/results/sweep-b10.dat' using 1:5 with linespoints lw 2 pt 11 lc rgb '#d62728' title 'cvc5', 'bench/results/sweep-b10.dat' using 1:6 with points pt 2 ps 2 lw 2 lc rgb '#1f77b4' notitle, 'bench/results/sweep-b10.dat' using 1:7 with points pt 2 ps 2 lw 2 lc rgb '#ff7f0e' notitle, 'bench/results/sweep-b10.dat' using 1:8 with points pt 2 ps 2 lw 2 lc rgb '#2ca02c' notitle, 'bench/results/sweep-b10.dat' using 1:9 with points pt 2 ps 2 lw 2 lc rgb '#d62728' notitle
unset multiplot
