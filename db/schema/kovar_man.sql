-- Maintenance: service orders. An order is open while both closing dates are null.

create table kovar_man.ordem_servico (
  sequencial_ordem_servico  integer primary key,
  codigo_empresa            integer not null references kovar_fis.empresa,
  data_abertura             timestamp(0) not null,
  descricao_ordem_servico   varchar(200) not null,
  data_pre_encerramento     timestamp(0),
  data_encerramento         timestamp(0)
);
create index ordem_servico_empresa on kovar_man.ordem_servico (codigo_empresa, data_abertura);
