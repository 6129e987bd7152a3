DROP STATS COLUMN("c2") ON dwdb."o'sales";{VX_EOS}
DROP STATS COLUMN("c1","C2") ON dwdb."o'sales";{VX_EOS}
DROP STATS COLUMN("c3","c2") ON dwdb."o'sales";{VX_EOS}
