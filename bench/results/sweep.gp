set terminal pngcairo size 1120,520 font 'sans,10'
set output 'bench/results/sweep.png'
set datafile missing '?'
set logscale xy
set grid
set key top left
set yrange [*:75]
set xrange [16:250]
set xlabel 'numVars (numConstraints = 2 x numVars)'
set ylabel 'median wall time per problem (s)'
set multiplot layout 1,2
set title 'numBlocks = 1 (x: timed out, 25 s per problem)'
set arrow 1 from graph 0, first 25 to graph 1, first 25 nohead dt 2 lc rgb 'gray'
plot 'bench/results/sweep-b1.dat' using 1:2 with linespoints lw 2 pt 7 lc rgb '#1f77b4' title 'lrabench', 'bench/results/sweep-b1.dat' using 1:3 with linespoints lw 2 pt 5 lc rgb '#ff7f0e' title 'lrabench-exact', 'bench/results/sweep-b1.dat' using 1:4 with linespoints lw 2 pt 9 lc rgb '#2ca02c' title 'z3', 'bench/results/sweep-b1.dat' using 1:5 with linespoints lw 2 pt 11 lc rgb '#d62728' title 'cvc5', 'bench/results/sweep-b1.dat' using 1:6 with linespoints lw 2 pt 13 lc rgb '#9467bd' title 'esolver', 'bench/results/sweep-b1.dat' using 1:7 with linespoints lw 2 pt 4 lc rgb '#8c564b' title 'glpsol --exact', 'bench/results/sweep-b1.dat' using 1:8 with linespoints lw 2 pt 6 lc rgb '#e377c2' title 'glpsol --xcheck', 'bench/results/sweep-b1.dat' using 1:9 with linespoints lw 1 dt 3 pt 1 lc rgb '#7f7f7f' title 'glpsol (float, not exact)', 'bench/results/sweep-b1.dat' using 1:11 with points pt 2 ps 2 lw 2 lc rgb '#ff7f0e' notitle, 'bench/results/sweep-b1.dat' using 1:12 with points pt 2 ps 2 lw 2 lc rgb '#2ca02c' notitle, 'bench/results/sweep-b1.dat' using 1:13 with points pt 2 ps 2 lw 2 lc rgb '#d62728' notitle, 'bench/results/sweep-b1.dat' using 1:15 with points pt 2 ps 2 lw 2 lc rgb '#8c564b' notitle
set title 'numBlocks = 10 (x: timed out, 25 s per problem)'
set arrow 1 from graph 0, first 25 to graph 1, first 25 nohead dt 2 lc rgb 'gray'
plot 'bench/results/sweep-b10.dat' using 1:2 with linespoints lw 2 pt 7 lc rgb '#1f77b4' title 'lrabench', 'bench/results/sweep-b10.dat' using 1:3 with linespoints lw 2 pt 5 lc rgb '#ff7f0e' title 'lrabench-exact', 'bench/results/sweep-b10.dat' using 1:4 with linespoints lw 2 pt 9 lc rgb '#2ca02c' title 'z3', 'bench/results/sweep-b10.dat' using 1:5 with linespoints lw 2 pt 11 lc rgb '#d62728' title 'cvc5', 'bench/results/sweep-b10.dat' using 1:6 with linespoints lw 2 pt 13 lc rgb '#9467bd' title 'esolver', 'bench/results/sweep-b10.dat' using 1:7 with linespoints lw 2 pt 4 lc rgb '#8c564b' title 'glpsol --exact', 'bench/results/sweep-b10.dat' using 1:8 with linespoints lw 2 pt 6 lc rgb '#e377c2' title 'glpsol --xcheck', 'bench/results/sweep-b10.dat' using 1:9 with linespoints lw 1 dt 3 pt 1 lc rgb '#7f7f7f' title 'glpsol (float, not exact)', 'bench/results/sweep-b10.dat' using 1:11 with points pt 2 ps 2 lw 2 lc rgb '#ff7f0e' notitle, 'bench/results/sweep-b10.dat' using 1:12 with points pt 2 ps 2 lw 2 lc rgb '#2ca02c' notitle, 'bench/results/sweep-b10.dat' using 1:13 with points pt 2 ps 2 lw 2 lc rgb '#d62728' notitle, 'bench/results/sweep-b10.dat' using 1:14 with points pt 2 ps 2 lw 2 lc rgb '#9467bd' notitle, 'bench/results/sweep-b10.dat' using 1:15 with points pt 2 ps 2 lw 2 lc rgb '#8c564b' notitle, 'bench/results/sweep-b10.dat' using 1:16 with points pt 2 ps 2 lw 2 lc rgb '#e377c2' notitle
unset multiplot
