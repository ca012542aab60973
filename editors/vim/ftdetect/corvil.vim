" Help sources of the corvil kit (.hls) have the filetype corvil.
autocmd BufNewFile,BufRead *.hls,*.HLS set filetype=corvil
