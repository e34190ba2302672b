#!/bin/sh
# Writes a model file whose layers form one chain of $3 ReLU layers to $2 and
# runs the loader binary $1 on it once (a libFuzzer binary runs the files it
# is given and exits non-zero on a crash).
set -e
awk -v n="$3" 'BEGIN {
  printf "{\"architecture\":{\"class_name\":\"Model\",\"config\":{\"name\":\"chain\",\"layers\":["
  printf "{\"class_name\":\"InputLayer\",\"name\":\"r0\",\"config\":{\"batch_input_shape\":[null,1]},\"inbound_nodes\":[]}"
  for (i = 1; i <= n; i++)
    printf ",{\"class_name\":\"ReLU\",\"name\":\"r%d\",\"config\":{},\"inbound_nodes\":[[[\"r%d\",0,0,{}]]]}", i, i - 1
  printf "],\"input_layers\":[[\"r0\",0,0]],\"output_layers\":[[\"r%d\",0,0]]}},", n
  printf "\"image_data_format\":\"channels_last\",\"input_shapes\":[[1]],"
  printf "\"tests\":[{\"inputs\":[{\"shape\":[1],\"values\":[2.5]}],\"outputs\":[{\"shape\":[1],\"values\":[2.5]}]}],"
  printf "\"trainable_params\":{}}"
}' > "$2"
exec "$1" "$2"
