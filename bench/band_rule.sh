# The band rule the benchmarks give every tool: stripehost's defaults
# without the softening (every 4th row times 0.75), as stripehost's options,
# ImageMagick -fx and ffmpeg geq write it. Sourced by the benchmark scripts.
rule=(--soften none)
fx_rule='j%4==0 ? u*0.75 : u'
geq_rule="geq=r='if(eq(mod(Y,4),0),0.75*r(X,Y),r(X,Y))':g='if(eq(mod(Y,4),0),0.75*g(X,Y),g(X,Y))':b='if(eq(mod(Y,4),0),0.75*b(X,Y),b(X,Y))'"
